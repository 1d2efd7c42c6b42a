#pragma once
// The ad-quality service: initialised with its application key, told the user's consent. The local
// stand-in records the calls (log and trace) and has no other effect.
#include <string>

namespace lm {

class AdQualityService {
public:
    virtual ~AdQualityService() = default;
    virtual void Init(const std::string& appKey);
    virtual void SetUserConsent(bool consent);

    bool Initialised() const { return initialised; }
    bool Consent() const { return consent; }

    static AdQualityService& Get();
    static void Set(AdQualityService* service);  // not owned; null reinstalls the local one

private:
    bool initialised = false, consent = false;
};

}  // namespace lm
