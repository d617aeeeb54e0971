-- The user's first journal; entries default to it.
INSERT INTO Diarios (Codigo, Nombre, Sistema) VALUES ('1', 'General', 0);
