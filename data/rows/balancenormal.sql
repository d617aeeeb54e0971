-- The balance sheet in the normal model (TipBalSit 1).
-- Follows: the model "Balance" of the normal annual accounts (third part of
-- the Plan General de Contabilidad, Real Decreto 1514/2007, in its text as
-- amended by Real Decreto 1/2021), with the accounts the plan names for each
-- heading.
-- Each row is a line of the statement. Calculo 0: the line sums the balances
-- of the accounts that begin with the prefixes of Cuentas (a prefix in
-- parentheses counts the same; "+" after a prefix takes only the accounts with
-- a debit balance and "-" only those with a credit balance, so an account that
-- may stand on either side is listed on both, once with each sign). Calculo 1
-- to 6: the line adds the lines whose Id its formula names, in that pass
-- ("+-" subtracts). Ids beginning with "P" are the equity-and-liabilities
-- side, shown with the sign turned; "A" is total assets, "P" total equity and
-- liabilities and the last row "DIF" their difference, the year's result
-- before it is closed. RtdoEjer marks the lines that take the result when the
-- report transfers it. CodOficial is the line's code in the official models.
-- Every account the chart can hold lands in exactly one line: a group's own
-- sub-accounts with 0 in the fourth digit (2400, 5520...) go to the line of
-- the group's general meaning, and 5585 to the debt with special
-- characteristics.
-- Each line's comment names its heading in the official model.

INSERT INTO BalanceNormal (Codigo, Id, Calculo, RtdoEjer, Descrip, Cuentas, Nota, CodOficial) VALUES
  (10, 'A.A', 2, 0, 'ACTIVO NO CORRIENTE', 'A.A.I+A.A.II+A.A.III+A.A.IV+A.A.V+A.A.VI+A.A.VII', '', '11000'),  -- Activo: A) ACTIVO NO CORRIENTE
  (20, 'A.A.I', 1, 0, 'Inmovilizado intangible', 'A.A.I.1+A.A.I.2+A.A.I.3+A.A.I.4+A.A.I.5+A.A.I.6+A.A.I.7', '', '11100'),  -- Activo: A) ACTIVO NO CORRIENTE / I. Inmovilizado intangible
  (30, 'A.A.I.1', 0, 0, 'Desarrollo', '201, (2801), (2901)', '', '11110'),  -- Activo: A) ACTIVO NO CORRIENTE / I. Inmovilizado intangible / 1. Desarrollo
  (40, 'A.A.I.2', 0, 0, 'Concesiones', '202, (2802), (2902)', '', '11120'),  -- Activo: A) ACTIVO NO CORRIENTE / I. Inmovilizado intangible / 2. Concesiones
  (50, 'A.A.I.3', 0, 0, 'Patentes, licencias, marcas y similares', '203, (2803), (2903)', '', '11130'),  -- Activo: A) ACTIVO NO CORRIENTE / I. Inmovilizado intangible / 3. Patentes, licencias, marcas y similares
  (60, 'A.A.I.4', 0, 0, 'Fondo de comercio', '204, (2804)', '', '11140'),  -- Activo: A) ACTIVO NO CORRIENTE / I. Inmovilizado intangible / 4. Fondo de comercio
  (70, 'A.A.I.5', 0, 0, 'Aplicaciones informáticas', '206, (2806), (2906)', '', '11150'),  -- Activo: A) ACTIVO NO CORRIENTE / I. Inmovilizado intangible / 5. Aplicaciones informáticas
  (80, 'A.A.I.6', 0, 0, 'Investigación', '200, (2800), (2900)', '', '11160'),  -- Activo: A) ACTIVO NO CORRIENTE / I. Inmovilizado intangible / 6. Investigación
  (90, 'A.A.I.7', 0, 0, 'Otro inmovilizado intangible', '205, 209, (2805), (2905)', '', '11170'),  -- Activo: A) ACTIVO NO CORRIENTE / I. Inmovilizado intangible / 7. Otro inmovilizado intangible
  (100, 'A.A.II', 1, 0, 'Inmovilizado material', 'A.A.II.1+A.A.II.2+A.A.II.3', '', '11200'),  -- Activo: A) ACTIVO NO CORRIENTE / II. Inmovilizado material
  (110, 'A.A.II.1', 0, 0, 'Terrenos y construcciones', '210, 211, (2811), (2910), (2911)', '', '11210'),  -- Activo: A) ACTIVO NO CORRIENTE / II. Inmovilizado material / 1. Terrenos y construcciones
  (120, 'A.A.II.2', 0, 0, 'Instalaciones técnicas y otro inmovilizado material', '212, 213, 214, 215, 216, 217, 218, 219, (2810), (2812), (2813), (2814), (2815), (2816), (2817), (2818), (2819), (2912), (2913), (2914), (2915), (2916), (2917), (2918), (2919)', '', '11220'),  -- Activo: A) ACTIVO NO CORRIENTE / II. Inmovilizado material / 2. Instalaciones técnicas y otro inmovilizado material
  (130, 'A.A.II.3', 0, 0, 'Inmovilizado en curso y anticipos', '23', '', '11230'),  -- Activo: A) ACTIVO NO CORRIENTE / II. Inmovilizado material / 3. Inmovilizado en curso y anticipos
  (140, 'A.A.III', 1, 0, 'Inversiones inmobiliarias', 'A.A.III.1+A.A.III.2', '', '11300'),  -- Activo: A) ACTIVO NO CORRIENTE / III. Inversiones inmobiliarias
  (150, 'A.A.III.1', 0, 0, 'Terrenos', '220, (2920)', '', '11310'),  -- Activo: A) ACTIVO NO CORRIENTE / III. Inversiones inmobiliarias / 1. Terrenos
  (160, 'A.A.III.2', 0, 0, 'Construcciones', '221, (282), (2921)', '', '11320'),  -- Activo: A) ACTIVO NO CORRIENTE / III. Inversiones inmobiliarias / 2. Construcciones
  (170, 'A.A.IV', 1, 0, 'Inversiones en empresas del grupo y asociadas a largo plazo', 'A.A.IV.1+A.A.IV.2+A.A.IV.3+A.A.IV.4+A.A.IV.5', '', '11400'),  -- Activo: A) ACTIVO NO CORRIENTE / IV. Inversiones en empresas del grupo y asociadas a largo plazo
  (180, 'A.A.IV.1', 0, 0, 'Instrumentos de patrimonio', '2400, 2403, 2404, (2490), (2493), (2494), (293)', '', '11410'),  -- Activo: A) ACTIVO NO CORRIENTE / IV. Inversiones en empresas del grupo y asociadas a largo plazo / 1. Instrumentos de patrimonio
  (190, 'A.A.IV.2', 0, 0, 'Créditos a empresas', '2420, 2423, 2424, (2950), (2953), (2954)', '', '11420'),  -- Activo: A) ACTIVO NO CORRIENTE / IV. Inversiones en empresas del grupo y asociadas a largo plazo / 2. Créditos a empresas
  (200, 'A.A.IV.3', 0, 0, 'Valores representativos de deuda', '2410, 2413, 2414, (2940), (2943), (2944)', '', '11430'),  -- Activo: A) ACTIVO NO CORRIENTE / IV. Inversiones en empresas del grupo y asociadas a largo plazo / 3. Valores representativos de deuda
  (210, 'A.A.IV.4', 0, 0, 'Derivados', '', '', '11440'),  -- Activo: A) ACTIVO NO CORRIENTE / IV. Inversiones en empresas del grupo y asociadas a largo plazo / 4. Derivados
  (220, 'A.A.IV.5', 0, 0, 'Otros activos financieros', '', '', '11450'),  -- Activo: A) ACTIVO NO CORRIENTE / IV. Inversiones en empresas del grupo y asociadas a largo plazo / 5. Otros activos financieros
  (230, 'A.A.V', 1, 0, 'Inversiones financieras a largo plazo', 'A.A.V.1+A.A.V.2+A.A.V.3+A.A.V.4+A.A.V.5', '', '11500'),  -- Activo: A) ACTIVO NO CORRIENTE / V. Inversiones financieras a largo plazo
  (240, 'A.A.V.1', 0, 0, 'Instrumentos de patrimonio', '2405, (2495), 250, (259), (296)', '', '11510'),  -- Activo: A) ACTIVO NO CORRIENTE / V. Inversiones financieras a largo plazo / 1. Instrumentos de patrimonio
  (250, 'A.A.V.2', 0, 0, 'Créditos a terceros', '2425, 252, 253, 254, (2955), (298)', '', '11520'),  -- Activo: A) ACTIVO NO CORRIENTE / V. Inversiones financieras a largo plazo / 2. Créditos a terceros
  (260, 'A.A.V.3', 0, 0, 'Valores representativos de deuda', '2415, 251, (2945), (297)', '', '11530'),  -- Activo: A) ACTIVO NO CORRIENTE / V. Inversiones financieras a largo plazo / 3. Valores representativos de deuda
  (270, 'A.A.V.4', 0, 0, 'Derivados', '255', '', '11540'),  -- Activo: A) ACTIVO NO CORRIENTE / V. Inversiones financieras a largo plazo / 4. Derivados
  (280, 'A.A.V.5', 0, 0, 'Otros activos financieros', '257, 258, 26', '', '11550'),  -- Activo: A) ACTIVO NO CORRIENTE / V. Inversiones financieras a largo plazo / 5. Otros activos financieros
  (290, 'A.A.VI', 0, 0, 'Activos por impuesto diferido', '474', '', '11600'),  -- Activo: A) ACTIVO NO CORRIENTE / VI. Activos por impuesto diferido
  (300, 'A.A.VII', 0, 0, 'Deudores comerciales no corrientes', '', '', '11700'),  -- Activo: A) ACTIVO NO CORRIENTE / VII. Deudores comerciales no corrientes
  (310, 'A.B', 2, 0, 'ACTIVO CORRIENTE', 'A.B.I+A.B.II+A.B.III+A.B.IV+A.B.V+A.B.VI+A.B.VII', '', '12000'),  -- Activo: B) ACTIVO CORRIENTE
  (320, 'A.B.I', 0, 0, 'Activos no corrientes mantenidos para la venta', '580, 581, 582, 583, 584, (599)', '', '12100'),  -- Activo: B) ACTIVO CORRIENTE / I. Activos no corrientes mantenidos para la venta
  (330, 'A.B.II', 1, 0, 'Existencias', 'A.B.II.1+A.B.II.2+A.B.II.3+A.B.II.4+A.B.II.5+A.B.II.6', '', '12200'),  -- Activo: B) ACTIVO CORRIENTE / II. Existencias
  (340, 'A.B.II.1', 0, 0, 'Comerciales', '30, (390)', '', '12210'),  -- Activo: B) ACTIVO CORRIENTE / II. Existencias / 1. Comerciales
  (350, 'A.B.II.2', 0, 0, 'Materias primas y otros aprovisionamientos', '31, 32, (391), (392)', '', '12220'),  -- Activo: B) ACTIVO CORRIENTE / II. Existencias / 2. Materias primas y otros aprovisionamientos
  (360, 'A.B.II.3', 0, 0, 'Productos en curso', '33, 34, (393), (394)', '', '12230'),  -- Activo: B) ACTIVO CORRIENTE / II. Existencias / 3. Productos en curso
  (370, 'A.B.II.4', 0, 0, 'Productos terminados', '35, (395)', '', '12240'),  -- Activo: B) ACTIVO CORRIENTE / II. Existencias / 4. Productos terminados
  (380, 'A.B.II.5', 0, 0, 'Subproductos, residuos y materiales recuperados', '36, (396)', '', '12250'),  -- Activo: B) ACTIVO CORRIENTE / II. Existencias / 5. Subproductos, residuos y materiales recuperados
  (390, 'A.B.II.6', 0, 0, 'Anticipos a proveedores', '407', '', '12260'),  -- Activo: B) ACTIVO CORRIENTE / II. Existencias / 6. Anticipos a proveedores
  (400, 'A.B.III', 1, 0, 'Deudores comerciales y otras cuentas a cobrar', 'A.B.III.1+A.B.III.2+A.B.III.3+A.B.III.4+A.B.III.5+A.B.III.6+A.B.III.7', '', '12300'),  -- Activo: B) ACTIVO CORRIENTE / III. Deudores comerciales y otras cuentas a cobrar
  (410, 'A.B.III.1', 0, 0, 'Clientes por ventas y prestaciones de servicios', '430, 431, 432, 435, 436, (437), (490), (4935)', '', '12310'),  -- Activo: B) ACTIVO CORRIENTE / III. Deudores comerciales y otras cuentas a cobrar / 1. Clientes por ventas y prestaciones de servicios
  (420, 'A.B.III.2', 0, 0, 'Clientes, empresas del grupo y asociadas', '433, 434, (4930), (4933), (4934)', '', '12320'),  -- Activo: B) ACTIVO CORRIENTE / III. Deudores comerciales y otras cuentas a cobrar / 2. Clientes, empresas del grupo y asociadas
  (430, 'A.B.III.3', 0, 0, 'Deudores varios', '44, 5531, 5533', '', '12330'),  -- Activo: B) ACTIVO CORRIENTE / III. Deudores comerciales y otras cuentas a cobrar / 3. Deudores varios
  (440, 'A.B.III.4', 0, 0, 'Personal', '460, 464, 544', '', '12340'),  -- Activo: B) ACTIVO CORRIENTE / III. Deudores comerciales y otras cuentas a cobrar / 4. Personal
  (450, 'A.B.III.5', 0, 0, 'Activos por impuesto corriente', '4709, 473', '', '12350'),  -- Activo: B) ACTIVO CORRIENTE / III. Deudores comerciales y otras cuentas a cobrar / 5. Activos por impuesto corriente
  (460, 'A.B.III.6', 0, 0, 'Otros créditos con las Administraciones Públicas', '4700, 4708, 471, 472', '', '12360'),  -- Activo: B) ACTIVO CORRIENTE / III. Deudores comerciales y otras cuentas a cobrar / 6. Otros créditos con las Administraciones Públicas
  (470, 'A.B.III.7', 0, 0, 'Accionistas (socios) por desembolsos exigidos', '5580', '', '12370'),  -- Activo: B) ACTIVO CORRIENTE / III. Deudores comerciales y otras cuentas a cobrar / 7. Accionistas (socios) por desembolsos exigidos
  (480, 'A.B.IV', 1, 0, 'Inversiones en empresas del grupo y asociadas a corto plazo', 'A.B.IV.1+A.B.IV.2+A.B.IV.3+A.B.IV.4+A.B.IV.5', '', '12400'),  -- Activo: B) ACTIVO CORRIENTE / IV. Inversiones en empresas del grupo y asociadas a corto plazo
  (490, 'A.B.IV.1', 0, 0, 'Instrumentos de patrimonio', '5300, 5303, 5304, (5390), (5393), (5394), (593)', '', '12410'),  -- Activo: B) ACTIVO CORRIENTE / IV. Inversiones en empresas del grupo y asociadas a corto plazo / 1. Instrumentos de patrimonio
  (500, 'A.B.IV.2', 0, 0, 'Créditos a empresas', '5320, 5323, 5324, 5340, 5343, 5344, (5950), (5953), (5954)', '', '12420'),  -- Activo: B) ACTIVO CORRIENTE / IV. Inversiones en empresas del grupo y asociadas a corto plazo / 2. Créditos a empresas
  (510, 'A.B.IV.3', 0, 0, 'Valores representativos de deuda', '5310, 5313, 5314, 5330, 5333, 5334, (5940), (5943), (5944)', '', '12430'),  -- Activo: B) ACTIVO CORRIENTE / IV. Inversiones en empresas del grupo y asociadas a corto plazo / 3. Valores representativos de deuda
  (520, 'A.B.IV.4', 0, 0, 'Derivados', '', '', '12440'),  -- Activo: B) ACTIVO CORRIENTE / IV. Inversiones en empresas del grupo y asociadas a corto plazo / 4. Derivados
  (530, 'A.B.IV.5', 0, 0, 'Otros activos financieros', '5350, 5353, 5354, 5520+, 5523+, 5524+', '', '12450'),  -- Activo: B) ACTIVO CORRIENTE / IV. Inversiones en empresas del grupo y asociadas a corto plazo / 5. Otros activos financieros
  (540, 'A.B.V', 1, 0, 'Inversiones financieras a corto plazo', 'A.B.V.1+A.B.V.2+A.B.V.3+A.B.V.4+A.B.V.5', '', '12500'),  -- Activo: B) ACTIVO CORRIENTE / V. Inversiones financieras a corto plazo
  (550, 'A.B.V.1', 0, 0, 'Instrumentos de patrimonio', '5305, 540, (5395), (549), (596)', '', '12510'),  -- Activo: B) ACTIVO CORRIENTE / V. Inversiones financieras a corto plazo / 1. Instrumentos de patrimonio
  (560, 'A.B.V.2', 0, 0, 'Créditos a empresas', '5325, 5345, 542, 543, 547, (5955), (598)', '', '12520'),  -- Activo: B) ACTIVO CORRIENTE / V. Inversiones financieras a corto plazo / 2. Créditos a empresas
  (570, 'A.B.V.3', 0, 0, 'Valores representativos de deuda', '5315, 5335, 541, 546, (5945), (597)', '', '12530'),  -- Activo: B) ACTIVO CORRIENTE / V. Inversiones financieras a corto plazo / 3. Valores representativos de deuda
  (580, 'A.B.V.4', 0, 0, 'Derivados', '5590, 5593', '', '12540'),  -- Activo: B) ACTIVO CORRIENTE / V. Inversiones financieras a corto plazo / 4. Derivados
  (590, 'A.B.V.5', 0, 0, 'Otros activos financieros', '5355, 545, 548, 550+, 551+, 5525+, 554+, 565, 566, (590)', '', '12550'),  -- Activo: B) ACTIVO CORRIENTE / V. Inversiones financieras a corto plazo / 5. Otros activos financieros
  (600, 'A.B.VI', 0, 0, 'Periodificaciones a corto plazo', '480, 567', '', '12600'),  -- Activo: B) ACTIVO CORRIENTE / VI. Periodificaciones a corto plazo
  (610, 'A.B.VII', 1, 0, 'Efectivo y otros activos líquidos equivalentes', 'A.B.VII.1+A.B.VII.2', '', '12700'),  -- Activo: B) ACTIVO CORRIENTE / VII. Efectivo y otros activos líquidos equivalentes
  (620, 'A.B.VII.1', 0, 0, 'Tesorería', '570, 571, 572, 573, 574, 575', '', '12710'),  -- Activo: B) ACTIVO CORRIENTE / VII. Efectivo y otros activos líquidos equivalentes / 1. Tesorería
  (630, 'A.B.VII.2', 0, 0, 'Otros activos líquidos equivalentes', '576', '', '12720'),  -- Activo: B) ACTIVO CORRIENTE / VII. Efectivo y otros activos líquidos equivalentes / 2. Otros activos líquidos equivalentes
  (640, 'A', 3, 0, 'TOTAL ACTIVO (A + B)', 'A.A+A.B', '', '10000'),  -- TOTAL ACTIVO (A + B)
  (650, 'P.A', 3, 1, 'Patrimonio neto', 'P.A-1+P.A-2+P.A-3', '', '20000'),  -- Patrimonio neto y pasivo: A) Patrimonio neto
  (660, 'P.A-1', 2, 1, 'Fondos propios', 'P.1.I+P.1.II+P.1.III+P.1.IV+P.1.V+P.1.VI+P.1.VII+P.1.VIII+P.1.IX', '', '21000'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios
  (670, 'P.1.I', 1, 0, 'Capital', 'P.1.I.1+P.1.I.2', '', '21100'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / I. Capital
  (680, 'P.1.I.1', 0, 0, 'Capital escriturado', '100, 101, 102', '', '21110'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / I. Capital / 1. Capital escriturado
  (690, 'P.1.I.2', 0, 0, '(Capital no exigido)', '(1030), (1040)', '', '21120'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / I. Capital / 2. (Capital no exigido)
  (700, 'P.1.II', 0, 0, 'Prima de emisión', '110', '', '21200'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / II. Prima de emisión
  (710, 'P.1.III', 1, 0, 'Reservas', 'P.1.III.1+P.1.III.2', '', '21300'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / III. Reservas
  (720, 'P.1.III.1', 0, 0, 'Legal y estatutarias', '112, 1141', '', '21310'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / III. Reservas / 1. Legal y estatutarias
  (730, 'P.1.III.2', 0, 0, 'Otras reservas', '113, 1140, 1142, 1143, 1144, 115, 119', '', '21320'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / III. Reservas / 2. Otras reservas
  (740, 'P.1.IV', 0, 0, '(Acciones y participaciones en patrimonio propias)', '(108), (109)', '', '21400'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / IV. (Acciones y participaciones en patrimonio propias)
  (750, 'P.1.V', 1, 0, 'Resultados de ejercicios anteriores', 'P.1.V.1+P.1.V.2', '', '21500'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / V. Resultados de ejercicios anteriores
  (760, 'P.1.V.1', 0, 0, 'Remanente', '120', '', '21510'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / V. Resultados de ejercicios anteriores / 1. Remanente
  (770, 'P.1.V.2', 0, 0, '(Resultados negativos de ejercicios anteriores)', '(121)', '', '21520'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / V. Resultados de ejercicios anteriores / 2. (Resultados negativos de ejercicios anteriores)
  (780, 'P.1.VI', 0, 0, 'Otras aportaciones de socios', '118', '', '21600'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / VI. Otras aportaciones de socios
  (790, 'P.1.VII', 0, 1, 'Resultado del ejercicio', '129', '', '21700'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / VII. Resultado del ejercicio
  (800, 'P.1.VIII', 0, 0, '(Dividendo a cuenta)', '(557)', '', '21800'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / VIII. (Dividendo a cuenta)
  (810, 'P.1.IX', 0, 0, 'Otros instrumentos de patrimonio neto', '111', '', '21900'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / IX. Otros instrumentos de patrimonio neto
  (820, 'P.A-2', 1, 0, 'Ajustes por cambios de valor', 'P.2.I+P.2.II+P.2.III+P.2.IV+P.2.V', '', '22000'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-2) Ajustes por cambios de valor
  (830, 'P.2.I', 0, 0, 'Activos financieros a valor razonable con cambios en el patrimonio neto', '133', '', '22100'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-2) Ajustes por cambios de valor / I. Activos financieros a valor razonable con cambios en el patrimonio neto
  (840, 'P.2.II', 0, 0, 'Operaciones de cobertura', '1340', '', '22200'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-2) Ajustes por cambios de valor / II. Operaciones de cobertura
  (850, 'P.2.III', 0, 0, 'Activos no corrientes y pasivos vinculados, mantenidos para la venta', '136', '', '22300'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-2) Ajustes por cambios de valor / III. Activos no corrientes y pasivos vinculados, mantenidos para la venta
  (860, 'P.2.IV', 0, 0, 'Diferencia de conversión', '135, 1341', '', '22400'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-2) Ajustes por cambios de valor / IV. Diferencia de conversión
  (870, 'P.2.V', 0, 0, 'Otros', '137', '', '22500'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-2) Ajustes por cambios de valor / V. Otros
  (880, 'P.A-3', 0, 0, 'Subvenciones, donaciones y legados recibidos', '130, 131, 132', '', '23000'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-3) Subvenciones, donaciones y legados recibidos
  (890, 'P.B', 2, 0, 'PASIVO NO CORRIENTE', 'P.B.I+P.B.II+P.B.III+P.B.IV+P.B.V+P.B.VI+P.B.VII', '', '31000'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE
  (900, 'P.B.I', 1, 0, 'Provisiones a largo plazo', 'P.B.I.1+P.B.I.2+P.B.I.3+P.B.I.4', '', '31100'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / I. Provisiones a largo plazo
  (910, 'P.B.I.1', 0, 0, 'Obligaciones por prestaciones a largo plazo al personal', '140', '', '31110'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / I. Provisiones a largo plazo / 1. Obligaciones por prestaciones a largo plazo al personal
  (920, 'P.B.I.2', 0, 0, 'Actuaciones medioambientales', '145', '', '31120'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / I. Provisiones a largo plazo / 2. Actuaciones medioambientales
  (930, 'P.B.I.3', 0, 0, 'Provisiones por reestructuración', '146', '', '31130'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / I. Provisiones a largo plazo / 3. Provisiones por reestructuración
  (940, 'P.B.I.4', 0, 0, 'Otras provisiones', '141, 142, 143, 147', '', '31140'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / I. Provisiones a largo plazo / 4. Otras provisiones
  (950, 'P.B.II', 1, 0, 'Deudas a largo plazo', 'P.B.II.1+P.B.II.2+P.B.II.3+P.B.II.4+P.B.II.5', '', '31200'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / II. Deudas a largo plazo
  (960, 'P.B.II.1', 0, 0, 'Obligaciones y otros valores negociables', '177, 178, 179', '', '31210'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / II. Deudas a largo plazo / 1. Obligaciones y otros valores negociables
  (970, 'P.B.II.2', 0, 0, 'Deudas con entidades de crédito', '1605, 170', '', '31220'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / II. Deudas a largo plazo / 2. Deudas con entidades de crédito
  (980, 'P.B.II.3', 0, 0, 'Acreedores por arrendamiento financiero', '1625, 174', '', '31230'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / II. Deudas a largo plazo / 3. Acreedores por arrendamiento financiero
  (990, 'P.B.II.4', 0, 0, 'Derivados', '176', '', '31240'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / II. Deudas a largo plazo / 4. Derivados
  (1000, 'P.B.II.5', 0, 0, 'Otros pasivos financieros', '1615, 1635, 171, 172, 173, 175, 180, 185, 189', '', '31250'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / II. Deudas a largo plazo / 5. Otros pasivos financieros
  (1010, 'P.B.III', 0, 0, 'Deudas con empresas del grupo y asociadas a largo plazo', '1600, 1603, 1604, 1610, 1613, 1614, 1620, 1623, 1624, 1630, 1633, 1634', '', '31300'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / III. Deudas con empresas del grupo y asociadas a largo plazo
  (1020, 'P.B.IV', 0, 0, 'Pasivos por impuesto diferido', '479', '', '31400'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / IV. Pasivos por impuesto diferido
  (1030, 'P.B.V', 0, 0, 'Periodificaciones a largo plazo', '181', '', '31500'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / V. Periodificaciones a largo plazo
  (1040, 'P.B.VI', 0, 0, 'Acreedores comerciales no corrientes', '', '', '31600'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / VI. Acreedores comerciales no corrientes
  (1050, 'P.B.VII', 0, 0, 'Deuda con características especiales a largo plazo', '15', '', '31700'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / VII. Deuda con características especiales a largo plazo
  (1060, 'P.C', 2, 0, 'PASIVO CORRIENTE', 'P.C.I+P.C.II+P.C.III+P.C.IV+P.C.V+P.C.VI+P.C.VII', '', '32000'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE
  (1070, 'P.C.I', 0, 0, 'Pasivos vinculados con activos no corrientes mantenidos para la venta', '585, 586, 587, 588, 589', '', '32100'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / I. Pasivos vinculados con activos no corrientes mantenidos para la venta
  (1080, 'P.C.II', 0, 0, 'Provisiones a corto plazo', '499, 529', '', '32200'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / II. Provisiones a corto plazo
  (1090, 'P.C.III', 1, 0, 'Deudas a corto plazo', 'P.C.III.1+P.C.III.2+P.C.III.3+P.C.III.4+P.C.III.5', '', '32300'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / III. Deudas a corto plazo
  (1100, 'P.C.III.1', 0, 0, 'Obligaciones y otros valores negociables', '500, 501, 505, 506', '', '32310'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / III. Deudas a corto plazo / 1. Obligaciones y otros valores negociables
  (1110, 'P.C.III.2', 0, 0, 'Deudas con entidades de crédito', '5105, 520, 527', '', '32320'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / III. Deudas a corto plazo / 2. Deudas con entidades de crédito
  (1120, 'P.C.III.3', 0, 0, 'Acreedores por arrendamiento financiero', '5125, 524', '', '32330'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / III. Deudas a corto plazo / 3. Acreedores por arrendamiento financiero
  (1130, 'P.C.III.4', 0, 0, 'Derivados', '5595, 5598', '', '32340'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / III. Deudas a corto plazo / 4. Derivados
  (1140, 'P.C.III.5', 0, 0, 'Otros pasivos financieros', '(1034), (1044), (190), (192), 194, 509, 5115, 5135, 5145, 521, 522, 523, 525, 526, 528, 550-, 551-, 5525-, 554-, 5530, 5532, 555, 5560, 5565, 5566, 560, 561, 569', '', '32350'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / III. Deudas a corto plazo / 5. Otros pasivos financieros
  (1150, 'P.C.IV', 0, 0, 'Deudas con empresas del grupo y asociadas a corto plazo', '5100, 5103, 5104, 5110, 5113, 5114, 5120, 5123, 5124, 5130, 5133, 5134, 5140, 5143, 5144, 5520-, 5523-, 5524-, 5563, 5564', '', '32400'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / IV. Deudas con empresas del grupo y asociadas a corto plazo
  (1160, 'P.C.V', 1, 0, 'Acreedores comerciales y otras cuentas a pagar', 'P.C.V.1+P.C.V.2+P.C.V.3+P.C.V.4+P.C.V.5+P.C.V.6+P.C.V.7', '', '32500'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / V. Acreedores comerciales y otras cuentas a pagar
  (1170, 'P.C.V.1', 0, 0, 'Proveedores', '400, 401, 405, (406)', '', '32510'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / V. Acreedores comerciales y otras cuentas a pagar / 1. Proveedores
  (1180, 'P.C.V.2', 0, 0, 'Proveedores, empresas del grupo y asociadas', '403, 404', '', '32520'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / V. Acreedores comerciales y otras cuentas a pagar / 2. Proveedores, empresas del grupo y asociadas
  (1190, 'P.C.V.3', 0, 0, 'Acreedores varios', '41', '', '32530'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / V. Acreedores comerciales y otras cuentas a pagar / 3. Acreedores varios
  (1200, 'P.C.V.4', 0, 0, 'Personal (remuneraciones pendientes de pago)', '465, 466', '', '32540'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / V. Acreedores comerciales y otras cuentas a pagar / 4. Personal (remuneraciones pendientes de pago)
  (1210, 'P.C.V.5', 0, 0, 'Pasivos por impuesto corriente', '4752', '', '32550'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / V. Acreedores comerciales y otras cuentas a pagar / 5. Pasivos por impuesto corriente
  (1220, 'P.C.V.6', 0, 0, 'Otras deudas con las Administraciones Públicas', '4750, 4751, 4758, 476, 477', '', '32560'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / V. Acreedores comerciales y otras cuentas a pagar / 6. Otras deudas con las Administraciones Públicas
  (1230, 'P.C.V.7', 0, 0, 'Anticipos de clientes', '438', '', '32570'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / V. Acreedores comerciales y otras cuentas a pagar / 7. Anticipos de clientes
  (1240, 'P.C.VI', 0, 0, 'Periodificaciones a corto plazo', '485, 568', '', '32600'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / VI. Periodificaciones a corto plazo
  (1250, 'P.C.VII', 0, 0, 'Deuda con características especiales a corto plazo', '502, 507, (195), (197), 199, (5585)', '', '32700'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / VII. Deuda con características especiales a corto plazo
  (1260, 'P', 4, 1, 'TOTAL PATRIMONIO NETO Y PASIVO (A + B + C)', 'P.A+P.B+P.C', '', '30000'),  -- TOTAL PATRIMONIO NETO Y PASIVO (A + B + C)
  (1270, 'DIF', 5, 0, 'Diferencia (total patrimonio neto y pasivo - total activo)', 'P+-A', '', '');  -- not an official heading: the difference between the two sides
