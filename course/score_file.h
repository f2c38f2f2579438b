// The score file se_orq.dat on disk: every program's reading and writing of it.
#pragma once

#include "course/format/score_record.h"

namespace course {

// Reads se_orq.dat into the record (fatal errors 7 and 8 under "READ_SCORES"). Fields the reader
// does not keep, and answers the file has no character for, keep their values.
void read_scores(ScoreRecord& record, ScoreReader reader);
// Works out mode_status into the record and replaces se_orq.dat whole: the file on disk is always
// the old record or the new one. Fatal error 7 under "WRITE_SCORES" when the file cannot be
// created, 8 when any later step fails (the old file is then left as it was).
void write_scores(ScoreRecord& record, ScoreWriter writer, bool time_expired = false,
                  const BankQuestions& questions_in = whole_bank);
// The replacement alone, with the record's mode_status as the caller has set it: for a writer
// that decides completion from more than the record holds.
void store_scores(const ScoreRecord& record, ScoreWriter writer);

}  // namespace course
