-- A progress file as the first version of the program wrote it.
CREATE TABLE pools (
  id INTEGER PRIMARY KEY,
  element TEXT NOT NULL,
  title TEXT NOT NULL,
  valid_from TEXT NOT NULL,
  valid_to TEXT NOT NULL,
  UNIQUE (element, title, valid_from, valid_to)
);
CREATE TABLE answers (
  id INTEGER PRIMARY KEY,
  pool INTEGER NOT NULL REFERENCES pools (id),
  question TEXT NOT NULL,
  correct INTEGER NOT NULL CHECK (correct IN (0, 1)),
  answered_at INTEGER NOT NULL,
  source TEXT NOT NULL
);
CREATE INDEX answers_by_question ON answers (pool, question, answered_at);
INSERT INTO pools VALUES (1, 'T', '2022-2026 Technician Class Question Pool', '2022-07-01', '2026-06-30');
INSERT INTO pools VALUES (2, 'G', '', '', '');
INSERT INTO answers VALUES (1, 1, 'T1A01', 0, 1767225600000, 'quiz');
INSERT INTO answers VALUES (2, 1, 'T1A01', 1, 1767225660000, 'quiz');
INSERT INTO answers VALUES (3, 2, 'G2B03', 0, 1767225720000, 'quiz');
PRAGMA user_version = 1;
