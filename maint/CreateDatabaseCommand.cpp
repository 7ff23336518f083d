/*
 * Creates a new database from the command line after reading the administrator's password twice,
 * with echo hidden on a terminal. It refuses an existing file, an empty password, input that could
 * not be read and two entries that differ.
 */
#include "maint/CreateDatabaseCommand.h"

#include "core/Database.h"
#include "core/DatabaseSetup.h"

#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace vrmx::maint {

namespace {

// Reads one line from standard input; on a terminal with echo switched off.
bool readSecretLine(const QString& prompt, QString* out)
{
    // Echo is switched off only when standard input is a terminal; piped input is read as it
    // comes, and no prompt is written.
    const bool tty = isatty(STDIN_FILENO);
    termios saved {};
    if (tty) {
        std::cerr << prompt.toStdString() << std::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    std::string line;
    const bool ok = bool(std::getline(std::cin, line));
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << std::endl;
    }
    // A trailing carriage return is dropped, so a line read as "abc\r" becomes "abc".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    *out = QString::fromStdString(line);
    return ok;
}

} // namespace

int runCreateDatabase(const QString& path)
{
    QTextStream err(stderr);
    // Exit code 2 means the file argument is missing; every other failure returns 1.
    if (path.isEmpty()) {
        err << "用法：vrmxmaint --create-database 文件\n";
        return 2;
    }
    if (QFileInfo::exists(path)) {
        err << QStringLiteral("文件已存在，不会覆盖：%1\n").arg(path);
        return 1;
    }
    QString first;
    QString second;
    if (!readSecretLine(QStringLiteral("管理员密码："), &first)
        || !readSecretLine(QStringLiteral("再输入一次："), &second)) {
        err << QStringLiteral("没有读到密码。\n");
        return 1;
    }
    if (first.isEmpty()) {
        err << QStringLiteral("密码不能为空。\n");
        return 1;
    }
    if (first != second) {
        err << QStringLiteral("两次输入的密码不一致。\n");
        return 1;
    }
    try {
        createDeliveredDatabase(path, first);
        Database::instance().close();
    } catch (const std::exception& e) {
        err << QStringLiteral("不能创建数据库：%1\n").arg(QString::fromUtf8(e.what()));
        return 1;
    }
    err << QStringLiteral("已创建数据库：%1\n").arg(QFileInfo(path).absoluteFilePath());
    return 0;
}

} // namespace vrmx::maint
