#pragma once

// Why a file was not written, in Chinese: one table of reasons by errno
// value and by the step of the write that failed.

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

#include <sys/types.h>

namespace vrmx {

// The steps of writing a file whole (WholeFile), as its test hook sees them
// and as a reason may depend on them: ENOENT while opening means a missing
// folder, at the rename a work file that has gone.
enum class FileStep {
    Open, // the folder, the target, a new work file
    FollowLink, // a link of the target's path
    OthersFile, // the file found under the target's name, another user's in a shared folder
    Reopen, // the target, examined before, opened to be written in place
    Write,
    Sync,
    Cut, // a file cut to its length
    Link, // an unnamed work file given its name
    Rename, // the work file put in the target's place
    SyncFolder,
    Read, // a file read, not written: a backup restored
};

// A row of the reason table: an errno value, the step it is told for (none:
// any step) and why, in short, plain Chinese.
struct FileErrorReason {
    int error;
    std::optional<FileStep> step;
    QStringView text;
};

// The table, a row for a step before the row for any step of the same error.
std::span<const FileErrorReason> fileErrorReasons();

// Why a file could not be opened, written, synced, linked or renamed, as an
// errno value met at `step`, from the table ("磁盘空间不足", "没有写入权限");
// the system's own text only for an error no row names. Every message that
// tells the user why a file was not written takes its reason from here.
QString fileErrorText(int error, FileStep step = FileStep::Open);

// Why another user's file found in a shared folder is neither written nor
// read: told as what it is (S_IFMT bits of `type`), a file, a pipe, a socket
// or a device, and nothing said of an earlier file where it is none.
QString othersFileText(mode_t type);

// Why a name that stands for a FIFO, a socket or a device is neither written
// nor read as a file.
QString notARegularFileText();

// A write beyond the file-size limit (ulimit -f) fails with EFBIG, which the
// table tells ("文件超过允许的大小"), instead of SIGXFSZ ending the program:
// each program calls this first.
void ignoreFileSizeSignal();

} // namespace vrmx
