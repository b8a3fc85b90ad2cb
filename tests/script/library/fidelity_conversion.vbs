' Conversions and result types the Windows engine gives on the corners: "#TRUE#" texts, True as a
' Byte, numeric date texts, Single arithmetic and its text, objects converted through their default
' property, Round of a Boolean, Hex/Oct of negative Integers and Longs.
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
Class Box
    Public Default Property Get Value() : Value = 26 : End Property
End Class
Set boxed = New Box

WScript.Echo T("CBool(""#TRUE#"")"), T("CBool(""#FALSE#"")"), T("CBool(""#true#"")")   ' expect: Boolean True Boolean False Boolean True
WScript.Echo T("CByte(True)"), T("CByte(False)"), T("CInt(True)"), T("CLng(True)")        ' expect: Byte 255 Byte 0 Integer -1 Long -1
WScript.Echo T("CDate(""1"")"), T("CDate(""2.5"")"), T("CDate(""x"")")                    ' expect: Date 12/31/1899 Date 1/1/1900 12:00:00 PM error 13
WScript.Echo T("CSng(0.001 * 0.001)"), T("CSng(1) / 3"), T("CSng(2.5) * 2"), T("CSng(0.1) + CSng(0.2)")  ' expect: Single 1E-06 Double 0.333333333333333 Single 5 Single 0.3
WScript.Echo T("CInt(boxed)"), T("Hex(boxed)"), T("Oct(boxed)"), T("CStr(boxed)"), T("CDbl(boxed) / 2")   ' expect: Integer 26 String 1A String 32 String 26 Double 13
WScript.Echo T("Round(True)"), T("Round(False)"), T("Round(2.5)"), T("Round(CSng(2.5))")   ' expect: Integer -1 Integer 0 Double 2 Single 2
WScript.Echo T("Hex(-1)"), T("Hex(CLng(-1))"), T("Hex(CInt(-32768))"), T("Hex(-32769)"), T("Oct(-1)"), T("Oct(CLng(-8))")  ' expect: String FFFF String FFFFFFFF String 8000 String FFFF7FFF String 177777 String 37777777770
WScript.Echo T("Hex(""10"")"), T("Hex(""x"")"), T("Oct(True)"), T("Hex(CByte(255))")      ' expect: String A error 13 String 177777 String FF
WScript.Echo T("32767 + 1"), T("32000 * 2"), T("CInt(1) + CInt(1)"), T("2147483647 + 1")   ' expect: Long 32768 Long 64000 Integer 2 Double 2147483648
