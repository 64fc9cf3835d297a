#pragma once
// The maker's logo: a drawing that fills the component; a mouse-up on it opens the maker's site.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZandorixImageLogoComponent : public juce::Component
{
public:
    static constexpr const char* websiteUrl = "https://www.zandorix.com/";

    ZandorixImageLogoComponent();
    ~ZandorixImageLogoComponent() override;

    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    /** Opens the site in the default browser; a failed launch is ignored. */
    virtual void openWebsite();

private:
    std::unique_ptr<juce::Drawable> logo;
};
