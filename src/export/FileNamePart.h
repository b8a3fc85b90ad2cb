// The one rule for every file name made from a report's values (LABID, EXLABID, GENERICCODE):
// PDF files, report files, HL7 files. The built-in HL7 export program carries the same rule in
// VBScript; a test holds the two to the same answers.
#pragma once

#include <QString>

namespace tv::exports {

/// `value` as part of a file name: letters, digits, ".", "_" and "-" stay, every other byte of its
/// UTF-8 text is written as %XX. No value can bring a separator into the name, and two values never
/// give the same part. A part is always put after a fixed prefix, so "" or ".." never stands alone.
QString fileNamePart(const QString& value);

} // namespace tv::exports
