#include "core/FileErrors.h"

#include <cerrno>
#include <cstring>

namespace vrmx {

QString fileErrorText(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("文件夹不存在");
    case ENOTDIR:
        return QStringLiteral("路径中有一项不是文件夹");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EISDIR:
        return QStringLiteral("这个名称是一个文件夹");
    case ENOTEMPTY:
        return QStringLiteral("这个名称是一个不空的文件夹");
    case ELOOP:
        return QStringLiteral("路径中的链接太多或绕成了圈");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    case EROFS:
        return QStringLiteral("磁盘只读");
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
    case EDQUOT:
        return QStringLiteral("超出磁盘配额");
    case EFBIG:
        return QStringLiteral("文件超过允许的大小");
    case EOVERFLOW:
        return QStringLiteral("文件太大");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件太多");
    case ENOMEM:
        return QStringLiteral("内存不足");
    case EBUSY:
        return QStringLiteral("文件正被占用");
    case ETXTBSY:
        return QStringLiteral("文件正被程序使用");
    case EAGAIN:
        return QStringLiteral("文件被锁定");
    case EEXIST:
        return QStringLiteral("文件已经存在");
    case EXDEV:
        return QStringLiteral("不能跨磁盘移动文件");
    case EINVAL:
        return QStringLiteral("文件名或操作无效");
    case EMLINK:
        return QStringLiteral("链接数太多");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("设备不存在");
    case EOPNOTSUPP:
        return QStringLiteral("磁盘不支持这个操作");
    case ESTALE:
        return QStringLiteral("网络上的文件已经失效");
    case ETIMEDOUT:
        return QStringLiteral("网络连接超时");
    case ENOTCONN:
    case ECONNRESET:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
        return QStringLiteral("网络连接中断");
    case EINTR:
        return QStringLiteral("操作被中断");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace vrmx
