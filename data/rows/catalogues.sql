-- Rows the program uses by number (the program's own; no official text).

-- Journals: the system journals (neither edited nor deleted by the user).
INSERT INTO Diarios (Codigo, Nombre, Sistema) VALUES
  ('A', 'Apertura', 1),
  ('C', 'Cierre', 1),
  ('M', 'Amortizaciones', 1),
  ('R', 'Regularización', 1);

-- States of a receivable or payable effect; lists are indexed by id, so the
-- ids run from 0 to 9 without gaps. Pages and reports of payables show state
-- 4 as 'Gestión de pago'.
INSERT INTO EstadoEfectos (EstadoEfectoID, Nombre) VALUES
  (0, 'Por asignar'),
  (1, 'Por gestionar'),
  (2, 'Por aceptar'),
  (3, 'Aceptado'),
  (4, 'Gestión de cobro'),
  (5, 'Gestión de descuento'),
  (6, 'Devuelto'),
  (7, 'Cobrado/Pagado'),
  (8, 'Incobrable'),
  (9, 'Renegociado');

-- Remittance operations: 1 and 2 on receivables, 3 to 5 on payables.
INSERT INTO TipoRemesas (TipoRemesaID, Nombre) VALUES
  (1, 'Gestión de cobro'),
  (2, 'Gestión de descuento'),
  (3, 'Confirming'),
  (4, 'Carta de pago para recibos'),
  (5, 'Carta de pago para transferencias');
