' SetLocale/GetLocale (formatting stays US English) and the constant families.
WScript.Echo GetLocale()                                   ' expect: 1033
WScript.Echo SetLocale(2057), GetLocale()                  ' expect: 1033 2057
WScript.Echo SetLocale("de-de"), GetLocale()               ' expect: 2057 1031
WScript.Echo CStr(1.5), FormatNumber(1234.5, 1), CDbl("1.25")   ' expect: 1.5 1,234.5 1.25
WScript.Echo SetLocale(0), GetLocale()                     ' expect: 1031 1033
WScript.Echo vbMsgBoxHelpButton, vbMsgBoxSetForeground, vbMsgBoxRight, vbMsgBoxRtlReading   ' expect: 16384 65536 524288 1048576
WScript.Echo vbApplicationModal, vbSystemModal, vbDefaultButton4, vbUseSystemDayOfWeek, vbUseSystem   ' expect: 0 4096 768 0 0
On Error Resume Next
x = SetLocale("xx-nowhere")
WScript.Echo Err.Number, GetLocale()                       ' expect: 5 1033
