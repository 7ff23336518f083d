#pragma once
#include "../../cmake/pch_core.h"
#include <QtTest/QTest>
#include <QtTest/QSignalSpy>
