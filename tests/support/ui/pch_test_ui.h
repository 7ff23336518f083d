#pragma once
#include "../../../cmake/pch_gui.h"
#include <QtTest/QTest>
#include <QtTest/QSignalSpy>
