/*
 * Reads and replaces the company name kept as the one row of 公司资料, keeping the session's GSname
 * equal to the stored text.
 */
#include "core/CompanyName.h"

#include "core/Database.h"
#include "core/Session.h"

namespace vrmx {

namespace {

// Blanks only, as typed; other white space stays part of the name.
QString trimBlanks(const QString& text)
{
    // Strips only U+0020 at both ends, so tabs or full-width spaces stay; "  ab " becomes "ab".
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString companyName()
{
    Query q(QStringLiteral("SELECT * FROM 公司资料 LIMIT 1"));
    return q.next() ? q.text(0) : QString();
}

QString saveCompanyName(const QString& name)
{
    const QString trimmed = trimBlanks(name);
    Transaction t;
    // Deleting every row first leaves the table with one row after the insert.
    db::exec(QStringLiteral("DELETE FROM 公司资料"));
    db::exec(QStringLiteral("INSERT INTO 公司资料 VALUES (?)"), {trimmed});
    t.commit();
    Session::app().GSname = trimmed;
    return trimmed;
}

} // namespace vrmx
