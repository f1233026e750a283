#pragma once

#include <QtGlobal>
#include <deque>

namespace sandbox {

// HMRC's throttle on an application's API calls: at most `requests` calls in any window of
// `windowMs` milliseconds; a call over that is refused and not counted. Not thread-safe.
class TRateLimit
{
public:
    struct TSetting
    {
        int requests = 0; // 0: no limit
        int windowMs = 1000;
    };
    static constexpr TSetting kHmrc{3, 1000};

    void Set(TSetting setting);
    TSetting Setting() const { return m_setting; }
    // Whether a call at `nowMs` may go on; when it may, it counts against the later ones.
    bool Admit(qint64 nowMs);

private:
    TSetting m_setting;
    std::deque<qint64> m_admitted;
};

} // namespace sandbox
