// A fan's quiz question: ten questions asked in turn, the asking fan drawn at
// random; a right answer leads to the prize panel.

#include "common/Saturating.h"
#include "core/GameManager.h"

namespace encore {

namespace {

constexpr int32_t kQuestionsInCycle = 10;

size_t QuestionSlot(int32_t answered)
{
    return static_cast<size_t>(((answered % kQuestionsInCycle) + kQuestionsInCycle) % kQuestionsInCycle);
}

void SetText(Label* label, const std::vector<std::string>& texts, size_t index)
{
    if (label != nullptr && index < texts.size()) label->text = texts[index];
}

}  // namespace

void GameManager::OpenQuesitonWindow()
{
    SetIsPopUpWindowShow("Yes");
    const auto fan =
        static_cast<size_t>(engine().random().Range(0, static_cast<int32_t>(question.strNames.size())));
    if (question.panelQuestion != nullptr) question.panelQuestion->SetActive(true);
    // Name and portrait come from the same draw, so they always belong together.
    SetText(question.textName, question.strNames, fan);
    if (question.imagePeople != nullptr && fan < question.iconPeople.size())
        question.imagePeople->sprite = question.iconPeople[fan];

    const size_t q = QuestionSlot(QuestionNumber());
    SetText(question.textQuestion, question.strQuestion, q);
    const std::vector<std::string>* answers[] = {&question.strAnswer1, &question.strAnswer2,
                                                 &question.strAnswer3};
    for (size_t i = 0; i < 3 && i < question.textAnswer.size(); ++i)
        SetText(question.textAnswer[i], *answers[i], q);
}

void GameManager::CheckAnswer(int32_t answer)
{
    const size_t q = QuestionSlot(QuestionNumber());
    const bool right = q < question.CorrenctAns.size() && answer == question.CorrenctAns[q];
    if (right) {
        // The prize panel keeps the window state "Yes" until it is collected.
        Vibrate();
        if (question.panelAnswer != nullptr) question.panelAnswer->SetActive(true);
        if (question.panelQuestion != nullptr) question.panelQuestion->SetActive(false);
    } else {
        SetIsPopUpWindowShow("No");
        if (question.panelQuestion != nullptr) question.panelQuestion->SetActive(false);
        InvokeResetPopupringNotification();
    }
    SetQuestionNumber(SaturatingAdd(QuestionNumber(), 1));
}

}  // namespace encore
