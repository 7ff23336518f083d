// Test helper: saves N sales deliveries of one date through the save service
// (see TestSaveConcurrent). Exits 1 when a save does not go through.
#include "core/BusinessKind.h"
#include "core/engine/SaveService.h"
#include "support/SaverProgram.h"

#include <cstdio>

using namespace vrmx;
using namespace vrmx::engine;

int main(int argc, char* argv[])
{
    return test::runSaves(argc, argv, [](const QStringList& args) {
        SaveRequest r;
        r.kind = kinds::byType(QStringLiteral("销售出货"));
        r.date = QDate(2024, 3, 7);
        r.warehouse = QStringLiteral("东仓");
        r.partner = args.at(3);
        r.issuer = QStringLiteral("管理员");
        for (const char* code : {"A", "B"})
            r.lines.push_back({QString::fromLatin1(code), QString::fromLatin1(code), 2.0, 1.0, 2.0});
        const SaveResult s = saveDocument(r);
        if (!s.saved())
            std::fprintf(stderr, "%s\n", s.message.text.toUtf8().constData());
        return s.saved();
    });
}
