-- Indexes of the company tables, each named after the lookups it serves.

-- Account statements, previous balances and reconciliation candidates read one
-- account's lines by date; "has this account any line" stops at the first.
CREATE INDEX Apuntes_Cuenta ON Apuntes (Cuenta, Fecha);
-- The statement page reads its columns straight from this one, in its order:
-- an account's lines lie together instead of spread over the whole file.
CREATE INDEX Apuntes_Extracto ON Apuntes (Cuenta, Fecha, Asiento, ID, Diario, Concepto, Tipo, Importe, Punteo,
  FecVencim, FecPago, Color, Etiquetas, Iva, Nota);
-- Loading, deleting and checking an entry by its number.
CREATE INDEX Apuntes_Asiento ON Apuntes (Asiento);
-- The daily journal (one journal and date, and the next or previous date with
-- lines), the journal book and the year-end undos (journal and year).
CREATE INDEX Apuntes_Diario ON Apuntes (Diario, Fecha);
-- The working session and the last entry of a user, read when a company opens.
CREATE INDEX Apuntes_Usuario ON Apuntes (Username, Asiento);
-- The lines an entry reconciled, opened again when it is deleted.
CREATE INDEX Apuntes_PunteoAsiento ON Apuntes (PunteoAsiento);

-- One balance row per account, year, month and journal; the balance triggers
-- find their row through it.
CREATE UNIQUE INDEX Saldos_Clave ON Saldos (Cuenta, Periodo, Mes, Diario);
-- Covering index of the balance queries: an account's balance up to a month,
-- the balances of an account prefix, the trial balances and the current
-- balance views read the sums straight from it, in account order.
CREATE INDEX Saldos_Sumas ON Saldos (Cuenta, Periodo, Mes, Diario, Debe, Haber);

-- Labels in use (a label cannot be deleted while an entry carries it) and renames.
CREATE INDEX ApuntesEtiquetas_Etiqueta ON ApuntesEtiquetas (Etiqueta);

-- Third parties looked up by tax id.
CREATE INDEX Terceros_Cif ON Terceros (Cif);

-- VAT books, summaries and invoice lists: one kind of invoice in a date range.
CREATE INDEX Facturas_Fecha ON Facturas (Tipo, Fecha);
-- Invoices of a third party (use checks, duplicate invoice numbers, the 347).
CREATE INDEX Facturas_Sujeto ON Facturas (Sujeto, NumDoc);

-- Cash-basis records of an invoice and of a payment entry.
CREATE INDEX CriterioCaja_Factura ON CriterioCaja (AsientoFac);
CREATE INDEX CriterioCaja_Pago ON CriterioCaja (AsientoPag);

-- Effect history of a journal line (its latest operation) and of an entry.
CREATE INDEX Efectos_Apunte ON Efectos (ApunteID, EfectoID);
CREATE INDEX Efectos_Asiento ON Efectos (Asiento);
-- The operation that made an entry, and the remittance step: the rules of
-- the books look them up for every line deleted.
CREATE INDEX Efectos_AsientoGen ON Efectos (AsientoGen);
CREATE INDEX Remesas_AsiEnviada ON Remesas (AsiEnviada);
CREATE INDEX Remesas_AsiCobrada ON Remesas (AsiCobrada);
CREATE INDEX Remesas_AsiVencida ON Remesas (AsiVencida);

-- Amortization rows of an asset by year.
CREATE INDEX ActivosApuntes_Activo ON ActivosApuntes (Activo, Periodo);

-- Boxes of a model in page order, and the stored values of a model's period.
CREATE INDEX ModelosCampos_Modelo ON ModelosCampos (Modelo, Version, Pagina, Orden);
CREATE INDEX ModelosHistorico_Modelo ON ModelosHistorico (Modelo, Ejercicio, Periodo, Casilla);
