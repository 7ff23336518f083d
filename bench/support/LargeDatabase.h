#pragma once

// A database of about 200 MB (a generated business of some years: 1 300 000
// document lines), built once and kept in the temporary folder for the
// benchmarks of the maintenance tool's operations on a whole file.

#include <QString>
#include <QTextStream>

namespace vrmx::bench {

// The file's path; built first, with what it holds told on `out`, when it is
// not there yet.
QString largeDatabase(QTextStream& out);

} // namespace vrmx::bench
