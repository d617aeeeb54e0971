// Endless recursion ends with an error, not a crash.
FUNCTION Main()
RETURN Main()
