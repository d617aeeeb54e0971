// Digests and checksums of texts.
FUNCTION Main()
   ? hb_MD5("abc")
   ? hb_SHA1("abc")
   ? hb_SHA256("abc")
   ? Len(hb_MD5("abc", .T.))
   ? hb_CRC32("123456789")
   ? hb_CRC32("6789", hb_CRC32("12345"))
RETURN NIL
