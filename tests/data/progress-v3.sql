-- A progress file as the third version of its format has it: quiz and study answers, an
-- exam with its answers, a setting.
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
CREATE TABLE exams (
  id INTEGER PRIMARY KEY,
  pool INTEGER NOT NULL REFERENCES pools (id),
  finished_at INTEGER NOT NULL,
  pass_mark INTEGER NOT NULL,
  score INTEGER NOT NULL
);
CREATE TABLE exam_questions (
  exam INTEGER NOT NULL REFERENCES exams (id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  question TEXT NOT NULL,
  chosen INTEGER NOT NULL,
  right_answer INTEGER NOT NULL,
  PRIMARY KEY (exam, position)
);
ALTER TABLE answers ADD COLUMN exam INTEGER REFERENCES exams (id) ON DELETE CASCADE;
CREATE TABLE settings (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
INSERT INTO pools VALUES (1, 'T', '2026-2030 Technician Class Question Pool', '2026-07-01', '2030-06-30');
INSERT INTO answers VALUES (1, 1, 'T1A01', 0, 1767225600000, 'quiz', NULL);
INSERT INTO answers VALUES (2, 1, 'T1A01', 1, 1767225660000, 'study', NULL);
INSERT INTO exams VALUES (1, 1, 1767226000000, 1, 1);
INSERT INTO exam_questions VALUES (1, 0, 'T1A02', 2, 2);
INSERT INTO exam_questions VALUES (1, 1, 'T1A03', 1, 3);
INSERT INTO answers VALUES (3, 1, 'T1A02', 1, 1767226000000, 'exam', 1);
INSERT INTO answers VALUES (4, 1, 'T1A03', 0, 1767226000000, 'exam', 1);
INSERT INTO settings VALUES ('study.class', 'T');
PRAGMA user_version = 3;
