// ? and ?? print every value of their list, separated by a blank.
FUNCTION Main()
   ?? "Total:", 12
   ? " y", .T., "mas"
   ? "fin"
RETURN NIL
