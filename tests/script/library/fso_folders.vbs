' FileSystemObject.CopyFolder and MoveFolder: a whole tree copied or moved, into an existing folder
' when the target ends with a separator, merged into an existing one otherwise; the errors.
Dim fso, root
Set fso = CreateObject("Scripting.FileSystemObject")
root = fso.BuildPath(fso.GetSpecialFolder(2), "tvfolders_" & fso.GetTempName)
fso.CreateFolder root
fso.CreateFolder root & "/src"
fso.CreateFolder root & "/src/sub"
Sub WriteFile(path, text)
    Dim t : Set t = fso.CreateTextFile(path, True)
    t.Write text
    t.Close
End Sub
Function ReadFile(path)
    Dim t : Set t = fso.OpenTextFile(path)
    ReadFile = t.ReadAll
    t.Close
End Function
WriteFile root & "/src/a.txt", "alpha"
WriteFile root & "/src/sub/b.txt", "beta"
fso.CreateFolder root & "/into"

fso.CopyFolder root & "/src", root & "/copy"
WScript.Echo ReadFile(root & "/copy/a.txt"), ReadFile(root & "/copy/sub/b.txt")   ' expect: alpha beta
fso.CopyFolder root & "/src", root & "/into/"
WScript.Echo fso.FolderExists(root & "/into/src/sub"), fso.FileExists(root & "/src/a.txt")    ' expect: True True
WriteFile root & "/copy/a.txt", "changed"
fso.CopyFolder root & "/src", root & "/copy"
WScript.Echo ReadFile(root & "/copy/a.txt")                                    ' expect: alpha
On Error Resume Next
fso.CopyFolder root & "/src", root & "/copy", False : WScript.Echo Err.Number                  ' expect: 58
Err.Clear : fso.CopyFolder root & "/missing", root & "/x" : WScript.Echo Err.Number            ' expect: 76
Err.Clear : fso.CopyFolder root & "/src", root & "/src/sub/deeper" : WScript.Echo Err.Number   ' expect: 70
On Error GoTo 0

fso.MoveFolder root & "/copy", root & "/moved"
WScript.Echo fso.FolderExists(root & "/copy"), ReadFile(root & "/moved/sub/b.txt")   ' expect: False beta
fso.MoveFolder root & "/moved", root & "/into/"
WScript.Echo fso.FolderExists(root & "/into/moved/sub"), fso.FolderExists(root & "/moved")       ' expect: True False
On Error Resume Next
fso.MoveFolder root & "/src", root & "/into" : WScript.Echo Err.Number                         ' expect: 58
Err.Clear : fso.MoveFolder root & "/nothing", root & "/y" : WScript.Echo Err.Number            ' expect: 76
On Error GoTo 0
fso.DeleteFolder root
WScript.Echo fso.FolderExists(root)                                                            ' expect: False
