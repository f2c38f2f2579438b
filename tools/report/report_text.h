// The pieces of text that the CSV files and the page share: the names of topics and groups, the
// figures as they are shown, and the tables' orders.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/class_report.h"

namespace class_report {

std::string topic_name(int topic);
std::string group_name(int group);
std::string percent(int part, int whole);  // one decimal, halves up; "-" for no whole
std::string decimal(const std::optional<double>& value, int places);  // "-" for none
std::string time_text(int seconds);                                   // m:ss; "" for none
std::string flags_text(const ClassReport& report, const ItemFigures& f);
// A response's mark: the choice's letter, "S" for skipped, "-" for unanswered.
std::string response_mark(const ClassReport& report, int question, int response);
std::string counted_mark(Counted counted);  // "test", "tutorial" or "no"

// Weakest share right first; topics without questions last.
std::vector<TopicFigures> topics_in_order(const ClassReport& report);
// Fewest right first.
std::vector<ItemFigures> items_in_order(const ClassReport& report, const Tally& tally);

}  // namespace class_report
