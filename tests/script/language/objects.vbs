' Objects: default Subs and Functions called with arguments, Nothing where an object or a value is
' needed, Class_Terminate when the last reference goes, and the built-in RegExp before a script's own.
Class Acc
    Private total
    Public Default Sub Add(n) : total = total + n : End Sub
    Public Property Get Sum() : Sum = total : End Property
End Class
Set adder = New Acc
adder 2
adder(3)
Call adder(5)
WScript.Echo adder.Sum                                  ' expect: 10

On Error Resume Next
Set o = Nothing
o.Foo
WScript.Echo Err.Number, Left(Err.Description, 15)   ' expect: 424 Object required
Err.Clear : o.Bar = 1 : WScript.Echo Err.Number       ' expect: 424
Err.Clear : x = o.Baz(1) : WScript.Echo Err.Number    ' expect: 424
Err.Clear : n = 5 : n.Foo : WScript.Echo Err.Number   ' expect: 424
Err.Clear : x = o : WScript.Echo Err.Number           ' expect: 91
Err.Clear : x = Nothing : WScript.Echo Err.Number     ' expect: 91
On Error GoTo 0

Class T
    Public Name
    Private Sub Class_Initialize() : WScript.Echo "start" : End Sub
    Private Sub Class_Terminate() : WScript.Echo "end " & Name : End Sub
End Class
Set a = New T : a.Name = "one"                        ' expect: start
Set a = New T                                         ' expect: start
' expect: end one
a.Name = "two"
a = 5                                                 ' expect: end two
Sub Scoped()
    Dim local : Set local = New T : local.Name = "local"   ' expect: start
    WScript.Echo "leaving"                            ' expect: leaving
End Sub
Scoped                                                ' expect: end local
WScript.Echo "back"                                   ' expect: back

Class RegExp
    Public Pattern
End Class
Set r = New RegExp
r.Pattern = "a+"
WScript.Echo TypeName(r), r.Test("caab")              ' expect: IRegExp2 True
