' A typed procedure header is Visual Basic, not VBScript.
Function Name() As String    ' expect compile error
End Function
