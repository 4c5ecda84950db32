#pragma once

#include "core/text/YString.h"

class YDelivery;
class YXMLItem;

// The removal of one addon: the progress it shares with the other addons of the run and the
// errors it collects. A part's entries are confined below the part's base folder: an entry that
// is absolute or climbs out of it is refused and reported, never deleted.
class YAddonRemoval {
public:
    YAddonRemoval(double& progressCounter, const double& progressStep, YDelivery& app, const YString& name,
                  YString& errors)
        : m_progressCounter(progressCounter), m_progressStep(progressStep), m_app(app), m_name(name),
          m_errors(errors) {}

    // Deletes the part's "file" entries that exist, then removes its "dir" entries from the last to
    // the first while they are empty, climbing up through the parents each one names. The base
    // folder itself is never removed.
    void RemovePart(YString baseFolder, YXMLItem& part);

private:
    void AddError(const YString& message);

    double& m_progressCounter;
    const double& m_progressStep;
    YDelivery& m_app;
    const YString& m_name;
    YString& m_errors;
};
