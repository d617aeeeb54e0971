-- VAT and IGIC types with the tax agency's keys of the operations.
-- Follows: Ley 37/1992 del IVA (rates of articles 90 and 91, equivalence
-- surcharges of article 161) and, for the Canary Islands, Ley 20/1991 and
-- Ley 4/2012 (IGIC rates), as in force in 2026; the agency keys group the
-- figures as the periodic VAT return, model 303 (Orden HAC/3625/2003 and its
-- later designs), asks for them in its 2026 design.
--
-- Output keys ("R"): key 5 marks sales priced at the rate of the customer's
-- country (the rates by country are in the type's OnLine text). Input keys
-- ("S"): the odd keys 1, 3 and 5 are capital goods (the 340 return marks
-- those invoices).
INSERT INTO IvaClavesHacienda (Tipo, Clave, Nombre) VALUES
  ('R', 0, 'Régimen general: operaciones interiores sujetas'),
  ('R', 1, 'Entregas intracomunitarias exentas'),
  ('R', 2, 'Exportaciones y operaciones asimiladas'),
  ('R', 3, 'No sujetas por reglas de localización o con inversión del sujeto pasivo'),
  ('R', 4, 'Operaciones exentas sin derecho a deducción'),
  ('R', 5, 'Ventas a distancia y servicios a consumidores de la UE'),
  ('R', 6, 'Operaciones no sujetas por otras causas'),
  ('S', 0, 'Operaciones interiores corrientes'),
  ('S', 1, 'Operaciones interiores con bienes de inversión'),
  ('S', 2, 'Importaciones de bienes corrientes'),
  ('S', 3, 'Importaciones de bienes de inversión'),
  ('S', 4, 'Adquisiciones intracomunitarias de bienes y servicios corrientes'),
  ('S', 5, 'Adquisiciones intracomunitarias de bienes de inversión'),
  ('S', 6, 'Operaciones con inversión sujeto pasivo'),
  ('S', 7, 'Compensaciones del régimen especial de agricultura, ganadería y pesca'),
  ('S', 8, 'Operaciones sin derecho a deducción');

-- VAT rates in force (general 21 %, reduced 10 %, super-reduced 4 %) with the
-- equivalence surcharges of article 161 (5,2 %, 1,4 %, 0,5 %, and 1,75 % on
-- tobacco), exempt and not-subject operations, intra-community operations and
-- reverse charge (articles 84 and 85). No 0 % VAT rate is in force: the 0 %
-- types 4 and 9 are kept out of use ("En desuso") so that the invoices that
-- name them still find them.
-- Tipo: 1 input (received invoices), 2 output (issued invoices).
-- Codes: 1 to 5 output, 6 to 10 input for the everyday rates, then the
-- surcharges (11 to 16, tobacco 25 and 26), the capital goods, the foreign and
-- reverse-charge operations; 40 to 57 the IGIC of the Canary Islands.
-- Input types that are deductible keep a surcharge account (their own VAT
-- account) so that the VAT type form accepts them as they stand.
INSERT INTO TiposIva (Codigo, Tipo, Clave, ClaveHacienda, Nombre, Iva, CuentaIva, Recargo, CuentaRec,
                      Deducible, AutoRep, CuentaIvaAuto, IncluirEn347, IncluirEn340, StandBy, EsIgic, OnLine) VALUES
  (1, 2, 0, 0, 'IVA repercutido 21%', 21, '4770000021', 0, '4770500052', 1, 0, '', 1, 1, 0, 0, ''),
  (2, 2, 0, 0, 'IVA repercutido 10%', 10, '4770000010', 0, '4770500014', 1, 0, '', 1, 1, 0, 0, ''),
  (3, 2, 0, 0, 'IVA repercutido 4%', 4, '4770000004', 0, '4770500005', 1, 0, '', 1, 1, 0, 0, ''),
  (4, 2, 0, 0, 'IVA repercutido 0%', 0, '4770000000', 0, '4770000000', 1, 0, '', 1, 1, 1, 0, ''),
  (5, 2, 0, 4, 'Exento de IVA (repercutido)', 0, '4770000000', 0, '4770000000', 1, 0, '', 1, 1, 0, 0, ''),
  (6, 1, 0, 0, 'IVA soportado 21%', 21, '4720000021', 0, '4720000021', 1, 0, '', 1, 1, 0, 0, ''),
  (7, 1, 0, 0, 'IVA soportado 10%', 10, '4720000010', 0, '4720000010', 1, 0, '', 1, 1, 0, 0, ''),
  (8, 1, 0, 0, 'IVA soportado 4%', 4, '4720000004', 0, '4720000004', 1, 0, '', 1, 1, 0, 0, ''),
  (9, 1, 0, 0, 'IVA soportado 0%', 0, '4720000000', 0, '4720000000', 1, 0, '', 1, 1, 1, 0, ''),
  (10, 1, 0, 8, 'Exento o no sujeto (soportado)', 0, '4720000000', 0, '4720000000', 1, 0, '', 1, 1, 0, 0, ''),
  (11, 2, 1, 0, 'IVA repercutido 21% + R.E. 5,2%', 21, '4770000021', 5.2, '4770500052', 1, 0, '', 1, 1, 0, 0, ''),
  (12, 2, 1, 0, 'IVA repercutido 10% + R.E. 1,4%', 10, '4770000010', 1.4, '4770500014', 1, 0, '', 1, 1, 0, 0, ''),
  (13, 2, 1, 0, 'IVA repercutido 4% + R.E. 0,5%', 4, '4770000004', 0.5, '4770500005', 1, 0, '', 1, 1, 0, 0, ''),
  (14, 1, 1, 8, 'IVA sop. 21% + R.E. 5,2% (no deducible)', 21, '4720000021', 5.2, '4720000021', 0, 0, '', 1, 1, 0, 0, ''),
  (15, 1, 1, 8, 'IVA sop. 10% + R.E. 1,4% (no deducible)', 10, '4720000010', 1.4, '4720000010', 0, 0, '', 1, 1, 0, 0, ''),
  (16, 1, 1, 8, 'IVA sop. 4% + R.E. 0,5% (no deducible)', 4, '4720000004', 0.5, '4720000004', 0, 0, '', 1, 1, 0, 0, ''),
  (17, 1, 2, 1, 'IVA soportado 21% bienes de inversión', 21, '4720000021', 0, '4720000021', 1, 0, '', 1, 1, 0, 0, ''),
  (18, 1, 2, 1, 'IVA soportado 10% bienes de inversión', 10, '4720000010', 0, '4720000010', 1, 0, '', 1, 1, 0, 0, ''),
  (19, 1, 0, 8, 'IVA soportado 21% no deducible', 21, '4720000021', 0, '4720000021', 0, 0, '', 1, 1, 0, 0, ''),
  (20, 2, 3, 1, 'Entregas intracomunitarias exentas', 0, '4770000000', 0, '4770000000', 1, 0, '', 0, 1, 0, 0, ''),
  (21, 2, 3, 2, 'Exportaciones exentas', 0, '4770000000', 0, '4770000000', 1, 0, '', 0, 1, 0, 0, ''),
  (22, 2, 4, 3, 'Operaciones con inversión sujeto pasivo', 0, '4770000000', 0, '4770000000', 1, 0, '', 1, 1, 0, 0, ''),
  (23, 2, 3, 3, 'Servicios no sujetos (localización)', 0, '4770000000', 0, '4770000000', 1, 0, '', 0, 1, 0, 0, ''),
  (24, 2, 3, 5, 'Ventas a distancia UE (tipo del país)', 21, '4770000021', 0, '4770500052', 1, 0, '', 0, 1, 0, 0,
   -- Standard VAT rates of the member states in 2025; review them when a
   -- state changes its rate. Format: country;VAT %;surcharge %
   'AT;20;0' || char(13, 10) || 'BE;21;0' || char(13, 10) || 'BG;20;0' || char(13, 10) ||
   'CY;19;0' || char(13, 10) || 'CZ;21;0' || char(13, 10) || 'DE;19;0' || char(13, 10) ||
   'DK;25;0' || char(13, 10) || 'EE;24;0' || char(13, 10) || 'FI;25.5;0' || char(13, 10) ||
   'FR;20;0' || char(13, 10) || 'GR;24;0' || char(13, 10) || 'HR;25;0' || char(13, 10) ||
   'HU;27;0' || char(13, 10) || 'IE;23;0' || char(13, 10) || 'IT;22;0' || char(13, 10) ||
   'LT;21;0' || char(13, 10) || 'LU;17;0' || char(13, 10) || 'LV;21;0' || char(13, 10) ||
   'MT;18;0' || char(13, 10) || 'NL;21;0' || char(13, 10) || 'PL;23;0' || char(13, 10) ||
   'PT;23;0' || char(13, 10) || 'RO;21;0' || char(13, 10) || 'SE;25;0' || char(13, 10) ||
   'SI;22;0' || char(13, 10) || 'SK;23;0'),
  (25, 2, 1, 0, 'IVA repercutido 21% + R.E. 1,75% tabaco', 21, '4770000021', 1.75, '4770500175', 1, 0, '', 1, 1, 0, 0, ''),
  (26, 1, 1, 8, 'IVA sop. 21% + R.E. 1,75% (no deducible)', 21, '4720000021', 1.75, '4720000021', 0, 0, '', 1, 1, 0, 0, ''),
  (30, 1, 3, 4, 'Adq. intracomunitarias bienes 21%', 21, '4720100021', 0, '4720100021', 1, 1, '4770100021', 0, 1, 0, 0, ''),
  (31, 1, 3, 4, 'Adq. intracomunitarias bienes 10%', 10, '4720100010', 0, '4720100010', 1, 1, '4770100010', 0, 1, 0, 0, ''),
  (32, 1, 3, 4, 'Adq. intracomunitarias servicios 21%', 21, '4720100021', 0, '4720100021', 1, 1, '4770100021', 0, 1, 0, 0, ''),
  (33, 1, 3, 5, 'Adq. intracom. bienes de inversión 21%', 21, '4720100021', 0, '4720100021', 1, 1, '4770100021', 0, 1, 0, 0, ''),
  (34, 1, 4, 6, 'Inversión del sujeto pasivo 21%', 21, '4720200021', 0, '4720200021', 1, 1, '4770200021', 1, 1, 0, 0, ''),
  (35, 1, 3, 2, 'Importaciones 21%', 21, '4720300021', 0, '4720300021', 1, 0, '', 0, 1, 0, 0, ''),
  (36, 1, 3, 3, 'Importaciones bienes de inversión 21%', 21, '4720300021', 0, '4720300021', 1, 0, '', 0, 1, 0, 0, '');

-- IGIC of the Canary Islands (Ley 20/1991 and Ley 4/2012 of the Canary
-- Islands), rates in force in 2026: zero rate 0 %, reduced 3 %, general 7 %,
-- increased 9,5 %, special increased 15 % and the 20 % rate; IGIC has no
-- equivalence surcharge. The exempt types go into the 347 as their VAT twins.
INSERT INTO TiposIva (Codigo, Tipo, Clave, ClaveHacienda, Nombre, Iva, CuentaIva, Recargo, CuentaRec,
                      Deducible, AutoRep, CuentaIvaAuto, IncluirEn347, IncluirEn340, StandBy, EsIgic, OnLine) VALUES
  (40, 2, 7, 0, 'IGIC repercutido 0%', 0, '4771000000', 0, '4771000000', 1, 0, '', 1, 1, 0, 1, ''),
  (41, 2, 7, 0, 'IGIC repercutido 3%', 3, '4771000003', 0, '4771000003', 1, 0, '', 1, 1, 0, 1, ''),
  (42, 2, 7, 0, 'IGIC repercutido 7%', 7, '4771000007', 0, '4771000007', 1, 0, '', 1, 1, 0, 1, ''),
  (43, 2, 7, 0, 'IGIC repercutido 9,5%', 9.5, '4771000095', 0, '4771000095', 1, 0, '', 1, 1, 0, 1, ''),
  (44, 2, 7, 0, 'IGIC repercutido 15%', 15, '4771000015', 0, '4771000015', 1, 0, '', 1, 1, 0, 1, ''),
  (45, 2, 7, 0, 'IGIC repercutido 20%', 20, '4771000020', 0, '4771000020', 1, 0, '', 1, 1, 0, 1, ''),
  (46, 2, 7, 4, 'Exento de IGIC (repercutido)', 0, '4771000000', 0, '4771000000', 1, 0, '', 1, 1, 0, 1, ''),
  (50, 1, 7, 0, 'IGIC soportado 0%', 0, '4721000000', 0, '4721000000', 1, 0, '', 1, 1, 0, 1, ''),
  (51, 1, 7, 0, 'IGIC soportado 3%', 3, '4721000003', 0, '4721000003', 1, 0, '', 1, 1, 0, 1, ''),
  (52, 1, 7, 0, 'IGIC soportado 7%', 7, '4721000007', 0, '4721000007', 1, 0, '', 1, 1, 0, 1, ''),
  (53, 1, 7, 0, 'IGIC soportado 9,5%', 9.5, '4721000095', 0, '4721000095', 1, 0, '', 1, 1, 0, 1, ''),
  (54, 1, 7, 0, 'IGIC soportado 15%', 15, '4721000015', 0, '4721000015', 1, 0, '', 1, 1, 0, 1, ''),
  (55, 1, 7, 0, 'IGIC soportado 20%', 20, '4721000020', 0, '4721000020', 1, 0, '', 1, 1, 0, 1, ''),
  (56, 1, 7, 8, 'Exento de IGIC (soportado)', 0, '4721000000', 0, '4721000000', 1, 0, '', 1, 1, 0, 1, ''),
  (57, 1, 7, 1, 'IGIC soportado 7% bienes de inversión', 7, '4721000007', 0, '4721000007', 1, 0, '', 1, 1, 0, 1, '');
