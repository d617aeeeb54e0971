// A text the script puts in the engine's error is not lost when it calls
// another script function afterwards; the caller sees the run as failed.
FUNCTION Main()
   Scr_AddCustomError("Cuenta no encontrada")
   ? Ayuda()
   Scr_AddCustomError(" (y algo mas)", .F.)
RETURN Ayuda()

FUNCTION Ayuda()
RETURN "ayuda"
