/*
 * Turns an errno value and the write step where it happened into a short Chinese reason. It scans
 * one table for the first matching row and falls back to the system's strerror text when no row
 * names the error. Rows tied to a step stand before the any-step row of the same errno, so ENOENT
 * at Rename reads differently from ENOENT anywhere else. Two helpers name another user's special
 * file by its type and keep SIGXFSZ from ending the program.
 */
#include "core/FileErrors.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/stat.h>

namespace vrmx {

namespace {

// Order decides the result, because the scan stops at the first row whose errno matches and whose
// step is empty or equal. An any-step row placed above a step row of the same errno would hide
// that row. Traced: EACCES at Read gives "没有读取权限", while EACCES at Write passes the FollowLink,
// OthersFile and Read rows and gets "没有写入权限".
constexpr FileErrorReason kReasons[] = {
    { ENOENT, FileStep::Rename, u"写好的临时文件被删除了" },
    { ENOENT, std::nullopt, u"文件夹不存在" },
    { ENOTDIR, std::nullopt, u"路径中有一项不是文件夹" },
    { ENAMETOOLONG, std::nullopt, u"文件名太长" },
    { EISDIR, std::nullopt, u"这个名称是一个文件夹" },
    { ENOTEMPTY, std::nullopt, u"这个名称是一个不空的文件夹" },
    { ELOOP, std::nullopt, u"路径中的链接太多或绕成了圈" },
    // What the system itself says of such a link where it applies the rule.
    { EACCES, FileStep::FollowLink, u"这是其他用户在共享文件夹中建立的链接" },
    { EACCES, FileStep::OthersFile, u"这是其他用户在共享文件夹中建立的文件" },
    { EACCES, FileStep::Read, u"没有读取权限" },
    { EPERM, FileStep::Read, u"没有读取权限" },
    { ESTALE, FileStep::Read, u"文件在读取前被换成了另一个文件" },
    { EACCES, std::nullopt, u"没有写入权限" },
    // The target replaced by another file between its examination and the
    // copy into it.
    { ESTALE, FileStep::Reopen, u"文件在写入前被换成了另一个文件" },
    { EPERM, std::nullopt, u"没有写入权限" },
    { EROFS, std::nullopt, u"磁盘只读" },
    { ENOSPC, std::nullopt, u"磁盘空间不足" },
    { EDQUOT, std::nullopt, u"超出磁盘配额" },
    { EFBIG, std::nullopt, u"文件超过允许的大小" },
    { EOVERFLOW, std::nullopt, u"文件太大" },
    { EIO, std::nullopt, u"磁盘读写出错" },
    { EMFILE, std::nullopt, u"打开的文件太多" },
    { ENFILE, std::nullopt, u"打开的文件太多" },
    { ENOMEM, std::nullopt, u"内存不足" },
    { EBUSY, std::nullopt, u"文件正被占用" },
    { ETXTBSY, std::nullopt, u"文件正被程序使用" },
    { EAGAIN, std::nullopt, u"文件被锁定" },
    { EEXIST, std::nullopt, u"文件已经存在" },
    { EXDEV, std::nullopt, u"不能跨磁盘移动文件" },
    { EINVAL, std::nullopt, u"文件名或操作无效" },
    { EMLINK, std::nullopt, u"链接数太多" },
    { ENXIO, std::nullopt, u"设备不存在" },
    { ENODEV, std::nullopt, u"设备不存在" },
    { EOPNOTSUPP, std::nullopt, u"磁盘不支持这个操作" },
    { ESTALE, std::nullopt, u"网络上的文件已经失效" },
    { ETIMEDOUT, std::nullopt, u"网络连接超时" },
    { ENOTCONN, std::nullopt, u"网络连接中断" },
    { ECONNRESET, std::nullopt, u"网络连接中断" },
    { ENETDOWN, std::nullopt, u"网络连接中断" },
    { ENETUNREACH, std::nullopt, u"网络连接中断" },
    { EHOSTDOWN, std::nullopt, u"网络连接中断" },
    { EHOSTUNREACH, std::nullopt, u"网络连接中断" },
    { EINTR, std::nullopt, u"操作被中断" },
};

} // namespace

std::span<const FileErrorReason> fileErrorReasons()
{
    return kReasons;
}

QString fileErrorText(int error, FileStep step)
{
    for (const FileErrorReason& reason : kReasons)
        if (reason.error == error && (!reason.step || *reason.step == step))
            return reason.text.toString();
    return QString::fromLocal8Bit(std::strerror(error));
}

QString othersFileText(mode_t type)
{
    // A type none of these tests match, such as a regular file, gets the empty kind and so the
    // table's generic OthersFile text.
    const QString what = S_ISFIFO(type)  ? QStringLiteral("管道")
        : S_ISSOCK(type)                 ? QStringLiteral("套接字")
        : S_ISCHR(type) || S_ISBLK(type) ? QStringLiteral("设备文件")
                                         : QString();
    return what.isEmpty() ? fileErrorText(EACCES, FileStep::OthersFile)
                          : QStringLiteral("这是其他用户在共享文件夹中建立的%1").arg(what);
}

QString notARegularFileText()
{
    return QStringLiteral("这不是普通文件");
}

void ignoreFileSizeSignal()
{
    // The disposition holds for the whole process, so one early call covers every later write.
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace vrmx
