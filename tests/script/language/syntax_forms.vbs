' Forms published scripts use: a procedure's first statement on its header line, closers right after
' a statement, one-line If with End If, definitions inside blocks, calls on parenthesised
' expressions, Stop, and words that are keywords only in some places used as names.
Function rf(v, n) rf = Right(v, n): End Function
Sub say(t) WScript.Echo t: End Sub
Sub twice(t)
    say t
    say t End Sub
Class Pair
    Public a, b End Class
WScript.Echo rf("abcdef", 2)                                     ' expect: ef
twice "hi"                                                       ' expect: hi
' expect: hi
Set p = New Pair : p.a = 1 : WScript.Echo p.a                    ' expect: 1
If 1 < 2 Then WScript.Echo "yes" Else WScript.Echo "no" End If   ' expect: yes
If 1 > 2 Then WScript.Echo "yes" Else WScript.Echo "no" End If   ' expect: no
If 1 < 2 Then x = 1 : y = 2 End If
WScript.Echo x + y                                               ' expect: 3

' Definitions inside a block that never runs are still defined before the code runs.
WScript.Echo Hidden(2), TypeName(New Inner)                      ' expect: 4 Inner
If False Then
    Function Hidden(n)
        Hidden = n * 2
    End Function
    Class Inner
    End Class
End If

' Calls on parenthesised expressions.
Class Greeter
    Public Sub Run() : WScript.Echo "run" : End Sub
    Public Default Function Greet(n) : Greet = "hi " & n : End Function
End Class
Call (New Greeter).Run()                                         ' expect: run
Set g = New Greeter
y = (g)("z") : WScript.Echo y                                    ' expect: hi z
Function Triple(n) : Triple = 3 * n : End Function
Set t = GetRef("Triple")
y = (t)(4) : WScript.Echo y                                      ' expect: 12
Call (t)(5)

Stop
WScript.Echo "after Stop"                                        ' expect: after Stop

' "property", "step" and "error" are names outside the places where they are keywords.
property = 5 : WScript.Echo property                             ' expect: 5
Class Item
    Public property
    Public Property Get Value() : Value = property * 2 : End Property
End Class
Set it = New Item : it.property = 4 : WScript.Echo it.property, it.Value   ' expect: 4 8
Dim step, error : step = 2 : error = 0
For i = 1 To 5 Step step : error = error + i : Next
WScript.Echo error                                               ' expect: 9
' A declared variable may take the name of a built-in function.
Dim year
For year = 2008 To 2009 : Next
WScript.Echo year                                                ' expect: 2010
' A declared name hides the function in its scope (here the global year hides Year everywhere); a
' name never declared stays the read-only function, so assigning to it is an illegal assignment.
Function MonthOf(d)
    Dim month : month = 0
    On Error Resume Next
    MonthOf = Month(d)
    If Err.Number <> 0 Then MonthOf = "error " & Err.Number
End Function
WScript.Echo MonthOf(#3/4/2005#), Month(#3/4/2005#)              ' expect: error 13 3
On Error Resume Next
d = Year(#3/4/2005#) : WScript.Echo Err.Number                   ' expect: 13
Err.Clear : day = 5 : WScript.Echo Err.Number, Day(#3/4/2005#)   ' expect: 501 4
On Error GoTo 0
