#pragma once

#include <QString>

namespace vrmx {

// Why a file could not be opened, written, synced, linked or renamed, as an
// errno value, in short, plain Chinese ("磁盘空间不足", "没有写入权限"); the
// system's own text only for a reason no table row names. Every message
// that tells the user why a file was not written takes its reason from here.
QString fileErrorText(int error);

} // namespace vrmx
