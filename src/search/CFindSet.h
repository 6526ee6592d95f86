// The search-conditions dialog "検索条件の設定": the search string, the fields it is looked for
// in, AND or OR, fuzzy comparison, and the wanted CHANNELS and STATE values. OK refuses
// conditions that ask for nothing, or for text without a string.
#pragma once

#include "search/SearchConditions.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace reelhouse {

class CFindSet : public QDialog {
    Q_OBJECT
public:
    explicit CFindSet(const SearchConditions& conditions, QWidget* parent = nullptr);

    // The conditions as the controls hold them, the field mask rebuilt from the check boxes.
    SearchConditions conditions() const;

    // The check box of a field-mask bit (kSearchArtist ... kSearchLinkFileName).
    QCheckBox* fieldBox(SearchField field) const;
    QLineEdit* searchString() const { return searchString_; }
    QCheckBox* fuzzyBox() const { return fuzzy_; }
    QRadioButton* andButton() const { return and_; }
    QRadioButton* orButton() const { return or_; }
    QComboBox* channelsList() const { return channels_; }
    QComboBox* stateList() const { return state_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // The string edit box is enabled while a text field is ticked, each list while its box is.
    void UpdateEnabling();
    // Closes with OK unless the conditions are refused; the refusal is shown (information).
    void accept() override;

private:
    std::array<QCheckBox*, 7> fields_{}; // by bit number
    QLineEdit* searchString_;
    QCheckBox* fuzzy_;
    QRadioButton* and_;
    QRadioButton* or_;
    QComboBox* channels_;
    QComboBox* state_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace reelhouse
