#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/Session.h"
#include "core/ui/Messages.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vrmx"));
    vrmx::Session& s = vrmx::Session::app();
    s.DBpath = vrmx::databasePath(QApplication::arguments());
    try {
        vrmx::Database::instance().open(s.DBpath);
        s.loadCompanyName();
    } catch (const std::exception& e) {
        vrmx::ui::show(QString::fromUtf8(e.what()), QString(), vrmx::MsgIcon::Information);
        return 1;
    }
    QMainWindow window;
    window.setObjectName(QStringLiteral("FrmMain"));
    window.setWindowTitle(s.GSname + QStringLiteral("仓库管理系统"));
    window.showMaximized();
    const int rc = app.exec();
    vrmx::Database::instance().close();
    return rc;
}
