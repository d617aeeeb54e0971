/* Rules shared by the cases */
#define IVA_GENERAL 21
#xcommand SUMAR <x> A <y> => <y> := <y> + <x>
