#pragma once
// The study library's set-up: fills what it provides to the reader (the study
// pane through the entries of study_links.h).
namespace tarvene {

void setUpStudy();

}  // namespace tarvene
