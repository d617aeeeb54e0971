-- Keys of the information returns (general database only).

-- Operation keys that an invoice can carry for the 340 return (design of the
-- model 340, Orden EHA/3787/2007, and its later amendments).
INSERT INTO FacturasClaveOperacion (Letra, Descrip) VALUES
  ('A', 'Asiento resumen de facturas'),
  ('B', 'Asiento resumen de tiques'),
  ('C', 'Factura con varios asientos (varios tipos impositivos)'),
  ('D', 'Factura rectificativa'),
  ('E', 'IVA/IGIC devengado pendiente de emitir factura'),
  ('F', 'Adquisiciones realizadas por las agencias de viajes directamente en interés del viajero (régimen especial de agencias de viajes)'),
  ('G', 'Régimen especial de grupo de entidades en IVA o IGIC'),
  ('H', 'Régimen especial de oro de inversión'),
  ('I', 'Inversión del sujeto pasivo (ISP)'),
  ('J', 'Tiques'),
  ('K', 'Rectificación de anotaciones registrales'),
  ('L', 'Adquisiciones a comerciantes minoristas del IGIC'),
  ('M', 'IVA/IGIC facturado pendiente de devengar (emitida factura)'),
  ('N', 'Facturación de las prestaciones de servicios de agencias de viaje que actúan como mediadoras en nombre y por cuenta ajena'),
  ('O', 'Factura emitida en sustitución de tiques facturados y declarados'),
  ('P', 'Adquisiciones intracomunitarias de bienes'),
  ('Q', 'Operaciones a las que se aplique el régimen especial de bienes usados, objetos de arte, antigüedades y objetos de colección'),
  ('R', 'Operación de arrendamiento de local de negocio'),
  ('S', 'Subvenciones, auxilios o ayudas satisfechas o recibidas, tanto por parte de Administraciones públicas como de entidades privadas'),
  ('T', 'Cobros por cuenta de terceros de honorarios profesionales o de derechos de propiedad intelectual, industrial o de autor'),
  ('U', 'Operación de seguros'),
  ('V', 'Compras de agencias de viajes'),
  ('W', 'Operaciones sujetas al Impuesto sobre la Producción, los Servicios y la Importación en las Ciudades de Ceuta y Melilla'),
  ('X', 'Operaciones por las que se haya expedido el recibo de compensaciones agrícolas, ganaderas y/o pesqueras'),
  ('Z', 'Régimen especial del criterio de caja (IVA/IGIC)');

-- Payee keys (SubClave NULL) and sub-keys of the 190 return, the annual
-- summary of withholdings on earned income, economic activities and prizes
-- (Orden EHA/3127/2009 and its later amendments).
INSERT INTO PerceptorClave (Clave, SubClave, Nombre) VALUES
  ('A', NULL, 'Empleados por cuenta ajena en general'),
  ('B', NULL, 'Pensionistas y perceptores de haberes pasivos y demás prestaciones del artículo 17.2.a) de la Ley del IRPF'),
  ('C', NULL, 'Prestaciones o subsidios por desempleo'),
  ('D', NULL, 'Prestaciones por desempleo abonadas en la modalidad de pago único'),
  ('E', NULL, 'Consejeros y administradores'),
  ('E', '01', 'Retribuciones de consejeros y administradores en general'),
  ('E', '02', 'Retribuciones de consejeros y administradores de entidades con cifra de negocios inferior a 100.000 euros'),
  ('F', NULL, 'Rendimientos de cursos, conferencias, coloquios, seminarios y similares, o de la elaboración de obras literarias, artísticas o científicas'),
  ('F', '01', 'Cursos, conferencias, coloquios, seminarios y similares'),
  ('F', '02', 'Elaboración de obras literarias, artísticas o científicas con cesión del derecho a su explotación'),
  ('G', NULL, 'Rendimientos de actividades económicas: actividades profesionales'),
  ('G', '01', 'Actividades profesionales: tipo de retención general'),
  ('G', '02', 'Actividades profesionales: inicio de actividad'),
  ('G', '03', 'Recaudadores municipales, mediadores de seguros con auxiliares externos y delegados comerciales de Loterías y Apuestas del Estado'),
  ('H', NULL, 'Rendimientos de actividades económicas: actividades agrícolas, ganaderas y forestales y actividades empresariales en estimación objetiva'),
  ('H', '01', 'Actividades empresariales en estimación objetiva'),
  ('H', '02', 'Actividades agrícolas y ganaderas en general'),
  ('H', '03', 'Actividades ganaderas de engorde de porcino y avicultura'),
  ('H', '04', 'Actividades forestales'),
  ('I', NULL, 'Rendimientos de actividades económicas del artículo 75.2.b) del Reglamento del IRPF'),
  ('I', '01', 'Propiedad intelectual o industrial, asistencia técnica y derechos de imagen que no sean actividad económica'),
  ('I', '02', 'Arrendamiento o subarrendamiento de bienes muebles, negocios o minas'),
  ('J', NULL, 'Rendimientos por la cesión del derecho a la explotación del derecho de imagen'),
  ('K', NULL, 'Premios y ganancias patrimoniales derivadas de aprovechamientos forestales en montes públicos'),
  ('K', '01', 'Premios por la participación en juegos, concursos, rifas o combinaciones aleatorias'),
  ('K', '02', 'Ganancias patrimoniales derivadas de los aprovechamientos forestales de los vecinos en montes públicos'),
  ('L', NULL, 'Rentas exentas y dietas exceptuadas de gravamen');
