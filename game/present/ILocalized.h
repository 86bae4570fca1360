#pragma once
// ILocalized: a component that shows texts from the text table. When the player picks another language
// the table is read again and every live ILocalized fills its labels anew, leaving the run as it is.
namespace rb {

class ILocalized {
public:
    virtual ~ILocalized() = default;
    virtual void ReloadTexts() = 0;
    // Once every ILocalized has reloaded: for names made of other labels' texts (a tile called by its
    // row's caption), which are right only after those labels are.
    virtual void TextsReloaded() {}
};

}  // namespace rb
