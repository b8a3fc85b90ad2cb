' The WScript object of tvscript: standard streams, arguments (named and unnamed), the script's
' name, Sleep and Echo of several values; the host's own name, file, version and CreateObject.
' tvscript-args: first /out:report.txt second /v
' tvscript-stdin: line one\nline two\nrest\n
WScript.StdOut.Write "no line end, "
WScript.StdOut.WriteLine "then a line"                        ' expect: no line end, then a line
WScript.StdOut.WriteBlankLines 1                              ' expect:
WScript.StdErr.Write ""
WScript.Echo "several", 1, True, Null, 2.5                    ' expect: several 1 True Null 2.5
WScript.Echo                                                  ' expect:
WScript.Echo WScript.ScriptName, TypeName(WScript.Arguments)  ' expect: wscript.vbs Object
Set args = WScript.Arguments
WScript.Echo args.Count, args.Length, args(0), args.Item(1), args(3)   ' expect: 4 4 first /out:report.txt /v
For Each a In args : s = s & "[" & a & "]" : Next
WScript.Echo s                                                ' expect: [first][/out:report.txt][second][/v]
Set named = args.Named
WScript.Echo named.Count, named("out"), named.Item("OUT"), named.Exists("v"), IsEmpty(named("v")), named.Exists("x")   ' expect: 2 report.txt report.txt True True False
Set unnamed = args.Unnamed
WScript.Echo unnamed.Count, unnamed(0), unnamed(1)            ' expect: 2 first second
WScript.Echo WScript.Arguments(2), WScript.Arguments.Unnamed.Length   ' expect: second 2
WScript.Echo WScript.Arguments.Named("out"), WScript.Arguments.Unnamed(1)   ' expect: report.txt second
' The host: its name is the default value, its program file and folder, the version it stands for.
WScript.Echo WScript, WScript.Name, WScript.Version           ' expect: Windows Script Host Windows Script Host 5.8
Set fso = WScript.CreateObject("Scripting.FileSystemObject")
WScript.Echo fso.GetBaseName(WScript.FullName), WScript.Path = fso.GetParentFolderName(WScript.FullName)   ' expect: tvscript True
WScript.Echo TypeName(WScript.CreateObject("Scripting.Dictionary", "dict_"))   ' expect: Dictionary
Set inp = WScript.StdIn
WScript.Echo inp.AtEndOfStream, inp.ReadLine                  ' expect: False line one
WScript.Echo inp.ReadLine                                     ' expect: line two
WScript.Echo Replace(inp.ReadAll, vbLf, "|"), inp.AtEndOfStream   ' expect: rest| True
t = Timer : WScript.Sleep 20 : WScript.Echo Timer - t >= 0.01 ' expect: True
On Error Resume Next
x = args(4) : WScript.Echo Err.Number                         ' expect: 9
Err.Clear : x = inp.ReadLine : WScript.Echo Err.Number        ' expect: 62
Err.Clear : WScript.StdOut.ReadLine : WScript.Echo Err.Number ' expect: 54
