' Error numbers of bad arguments: Null where a value is needed is 94, an out-of-range or negative
' length or start is 5, a wrong type is 13; Null in the text argument gives Null where documented.
Function T(code)
    Dim v
    On Error Resume Next
    v = Eval(code)
    If Err.Number <> 0 Then
        T = "error " & Err.Number
    ElseIf IsNull(v) Then
        T = "Null"
    Else
        T = TypeName(v) & " " & v
    End If
End Function
WScript.Echo T("Left(""abc"", Null)"), T("Left(""abc"", -1)"), T("Left(Null, 1)"), T("Left(""abc"", ""x"")")   ' expect: error 94 error 5 Null error 13
WScript.Echo T("Right(""abc"", Null)"), T("Right(""abc"", -1)"), T("Right(Null, 1)")                     ' expect: error 94 error 5 Null
WScript.Echo T("Mid(""abc"", 0)"), T("Mid(""abc"", Null)"), T("Mid(""abc"", 1, -1)"), T("Len(Mid(""abc"", 5))")   ' expect: error 5 error 94 error 5 Long 0
WScript.Echo T("Space(-1)"), T("Space(Null)"), T("String(-1, ""a"")"), T("String(2, """")"), T("String(0, """")")  ' expect: error 5 error 94 error 5 error 5 error 5
WScript.Echo T("String(2, Null)"), T("String(3, 65)"), T("String(2, ""xy"")")                           ' expect: Null String AAA String xx
WScript.Echo T("Split(Null)"), T("UBound(Split(""a b"", "" "", -1))"), T("Split(""a"", "","", -2)"), T("Split(""a"", "","", Null)")  ' expect: error 94 Long 1 error 5 error 94
WScript.Echo T("StrComp(Empty, """")"), T("StrComp(Null, ""a"")"), T("StrComp(""a"", ""A"", Null)"), T("StrComp(""a"", ""A"", 1)")  ' expect: Integer 0 Null error 94 Integer 0
WScript.Echo T("InStrRev(""abc"", ""b"", 10)"), T("InStrRev(""abc"", ""b"", 0)"), T("InStrRev(""abc"", ""b"", 3)")   ' expect: Long 0 error 5 Long 2
WScript.Echo T("InStr(0, ""abc"", ""b"")"), T("InStr(Null, ""abc"", ""b"")"), T("InStr(1, Null, ""b"")")   ' expect: error 5 error 94 Null
WScript.Echo T("Hex(Null)"), T("Oct(Null)"), T("Asc("""")"), T("Asc(Null)"), T("Chr(256)"), T("ChrW(65536)")  ' expect: Null Null error 5 error 94 error 5 error 5
Dim a(2), m(1, 3)
WScript.Echo T("UBound(a)"), T("UBound(m, 2)"), T("LBound(m, 2)"), T("UBound(a, 2)"), T("UBound(a, 0)"), T("UBound(5)")  ' expect: Long 2 Long 3 Long 0 error 9 error 9 error 13
On Error Resume Next
x = UBound("text")
WScript.Echo Err.Number, Err.Description    ' expect: 13 Type mismatch: 'UBound'
Err.Clear : x = LBound(Empty)
WScript.Echo Err.Number, Err.Description    ' expect: 13 Type mismatch: 'LBound'
Err.Clear : x = UBound(a, 3)
WScript.Echo Err.Number, Err.Description    ' expect: 9 Subscript out of range
