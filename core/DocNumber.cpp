/*
 * Builds the next document number from the highest number stored for the same business type and
 * date. It reads that number's last four characters as the running count and adds one.
 */
#include "core/DocNumber.h"

#include "core/BusinessKind.h"
#include "core/Database.h"
#include "core/Format.h"
#include "core/Refusal.h"

namespace vrmx {

QString Get单号(const QDate& date, const QString& businessType)
{
    // Every matching number shares prefix and date, so text order follows the zero-padded count:
    // "-0012" sorts after "-0009", and 12 gives 13.
    Query q(QStringLiteral("SELECT 单号 FROM 库存业务 WHERE 业务类型 = ? AND 日期 = ? ORDER BY 单号 DESC LIMIT 1"),
            {businessType, date});
    int running = 1;
    if (q.next()) {
        // The numeric value of the last four characters; text that is no number counts 0.
        bool ok = false;
        const int last = q.text(0).right(4).trimmed().toInt(&ok);
        running = (ok ? last : 0) + 1;
    }
    const BusinessKind* kind = kinds::byType(businessType);
    if (!kind)
        return QString();
    if (running > 9999)
        throw RefusalError({QStringLiteral("当日该类单据已满9999张，不能保存！"), QStringLiteral("错误提示"),
                            MsgIcon::Exclamation, QString()});
    return QStringLiteral("%1-%2-%3").arg(kind->prefix(), fmt::isoDate(date),
                                          QString::number(running).rightJustified(4, QLatin1Char('0')));
}

} // namespace vrmx
