#include "RateLimit.h"

namespace sandbox {

void TRateLimit::Set(TSetting setting)
{
    m_setting = setting;
    m_admitted.clear();
}

bool TRateLimit::Admit(qint64 nowMs)
{
    if (m_setting.requests <= 0)
        return true;
    while (!m_admitted.empty() && m_admitted.front() <= nowMs - m_setting.windowMs)
        m_admitted.pop_front();
    if (static_cast<int>(m_admitted.size()) >= m_setting.requests)
        return false;
    m_admitted.push_back(nowMs);
    return true;
}

} // namespace sandbox
