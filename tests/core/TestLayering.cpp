/*
 * Checks the include graph of the source tree. For each row, every header and source file under
 * one top-level folder is read whole and searched for an #include whose quoted path starts with a
 * forbidden folder. The test fails listing the offending files, relative to the source root. One
 * row keeps core free of every subsystem and of app; one row per folder keeps code outside any ui
 * folder from including a ui folder at any depth.
 */
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// The layers point one way: the core knows no subsystem built on it, and a
// subsystem's widget-free code knows no window. The window catalogue in app/
// is the one place that knows every family.
class TestLayering : public QObject {
    Q_OBJECT
private slots:
    void includesPointDown_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("forbidden");
        const QString subsystems = QStringLiteral("masterdata|documents|stock|reports|maint|app");
        QTest::newRow("core knows no subsystem") << QStringLiteral("core") << subsystems;
        for (const char* f : {"core", "masterdata", "documents", "stock", "reports", "maint"})
            QTest::newRow(qPrintable(QStringLiteral("%1 outside ui/ knows no window").arg(QLatin1String(f))))
                << QString::fromLatin1(f) << QStringLiteral("[a-z]+/(?:[a-z]+/)*ui");
    }
    void includesPointDown()
    {
        QFETCH(QString, folder);
        QFETCH(QString, forbidden);
        const QRegularExpression include(QStringLiteral("^#include \"(?:%1)/").arg(forbidden),
                                         QRegularExpression::MultilineOption);
        // Only the window patterns lack an alternation, so only those rows skip files inside ui
        // folders; the core row must still check every file.
        const bool windowsToo = !forbidden.contains(u'|');
        QStringList offenders;
        QDirIterator it(QStringLiteral(VRMX_SOURCE_DIR "/") + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (windowsToo && path.contains(QStringLiteral("/ui/")))
                continue;
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            if (include.match(QString::fromUtf8(f.readAll())).hasMatch())
                offenders << path.mid(int(qstrlen(VRMX_SOURCE_DIR)) + 1);
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(u", ")));
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "TestLayering.moc"
