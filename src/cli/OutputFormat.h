// How the listing commands print their tables: padded columns for people (cut to the terminal's
// width when standard output is one), CSV or JSON for scripts, which get every cell whole.
#pragma once

#include "cli/ReportListChoice.h"

namespace tv::intake {
class TextTable;
}

namespace tv::cli {

enum class OutputFormat { Table, Csv, Json };

/// Reads "--format F" at args[i]; ListOption::NotMine for any other word.
ListOption readFormatOption(const QStringList& args, qsizetype& i, OutputFormat& format, QString& error);
QString formatOptionHelp();

/// The table as text in `format`. A table is cut to the columns of the terminal when standard
/// output is one; CSV follows RFC 4180, JSON is an array of objects
/// named by the headers.
QString formattedTable(const intake::TextTable& table, OutputFormat format);

/// "1 report", "2 reports".
QString countText(int count, const char* one, const char* many);

} // namespace tv::cli
