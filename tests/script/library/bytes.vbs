' The B functions see a string as the bytes of its UTF-16 text (low byte first); AscW/ChrW edges.
WScript.Echo LenB("abc"), LenB(""), IsNull(LenB(Null))                     ' expect: 6 0 True
WScript.Echo LeftB("abcd", 4), RightB("abcd", 2), MidB("abcd", 3, 4), MidB("abcd", 5)   ' expect: ab d bc cd
WScript.Echo InStrB("abcd", "c"), InStrB(3, "abcd", "b"), InStrB(5, "abcd", "b"), InStrB("abcd", "x")   ' expect: 5 3 0 0
WScript.Echo AscB("A"), AscB(ChrW(&H1234)), AscB(MidB(ChrW(&H1234), 2, 1))  ' expect: 65 52 18
WScript.Echo AscB(ChrB(200)), AscB(ChrB(0)), AscB(MidB("AB", 3, 1))           ' expect: 200 0 66
WScript.Echo AscW(ChrW(65535)), AscW(ChrW(-1)), AscW(ChrW(32768)), AscW(ChrW(-32768)), AscW(ChrW(0))   ' expect: -1 -1 -32768 -32768 0
WScript.Echo Asc(ChrW(8364)), AscW(Chr(128)), TypeName(AscW("a")), Len(ChrW(55357) & ChrW(56832))   ' expect: 128 8364 Integer 2
