/* The benchmark's company database: a stand-in for the posting procedure with the demo's
   arguments and result columns, which returns as many rows as its third argument says and
   posts nothing. Run on an empty database made with DEFAULT CHARACTER SET WIN1252. */

SET TERM ^ ;

CREATE PROCEDURE contado_kolbra_nit (
  fecha_inicial VARCHAR(30),
  fecha_final   VARCHAR(30),
  prefijo       VARCHAR(10))
RETURNS (
  documento VARCHAR(30),
  fecha     DATE,
  total     NUMERIC(15,2))
AS
  DECLARE filas INTEGER;
  DECLARE i INTEGER = 0;
BEGIN
  filas = CAST(prefijo AS INTEGER);
  fecha = CURRENT_DATE;
  WHILE (i < filas) DO
  BEGIN
    i = i + 1;
    documento = 'FV-' || i;
    total = i * 1.25;
    SUSPEND;
  END
END^

SET TERM ; ^
COMMIT;
