// profile: bank
// A bank-rule script: no writing, no environment, no reading outside its
// folder; reading inside it works.
FUNCTION Main()
   ? File(CASEDIR + "bank_rule.prg")
   ? Len(MemoRead(CASEDIR + "bank_rule.prg")) > 0
   ? File(CASEDIR + "../host/host_object.prg")
   ? MemoRead("/etc/passwd") == ""
   ? LIsDir("/etc")
   TRY
      MemoWrit(CASEDIR + "escrito.txt", "x")
   CATCH e
      ? e:Description + ": " + e:Operation
   END
   TRY
      FErase(CASEDIR + "bank_rule.prg")
   CATCH e
      ? e:Description + ": " + e:Operation
   END
   TRY
      GetEnv("HOME")
   CATCH e
      ? e:Description + ": " + e:Operation
   END
RETURN NIL
