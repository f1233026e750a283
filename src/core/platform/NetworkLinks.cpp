#include "NetworkLinks.h"

#include <arpa/inet.h>
#include <functional>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class TSocket
{
public:
    TSocket() : fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {}
    ~TSocket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;
    const int fd;
};

// Asks the kernel for every object of one kind (RTM_GETLINK, RTM_GETADDR) and hands each answer
// message of `answerType` to `visit`; false when the dump fails, so that callers give nothing
// rather than half a list.
bool Dump(const TSocket& socket, unsigned short requestType, unsigned short answerType, unsigned seq,
          const std::function<void(const nlmsghdr*)>& visit)
{
    // Each request carries the header of its kind, all zero: every family, every interface.
    struct
    {
        nlmsghdr header;
        union {
            ifinfomsg link;
            ifaddrmsg address;
        } body;
    } request = {};
    request.header.nlmsg_len =
        NLMSG_LENGTH(requestType == RTM_GETLINK ? sizeof(ifinfomsg) : sizeof(ifaddrmsg));
    request.header.nlmsg_type = requestType;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = seq;
    sockaddr_nl kernel = {};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(socket.fd, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof(kernel)) != static_cast<ssize_t>(request.header.nlmsg_len))
        return false;

    alignas(nlmsghdr) char buffer[32768];
    for (;;) {
        sockaddr_nl sender = {};
        socklen_t senderLength = sizeof(sender);
        const ssize_t received = ::recvfrom(socket.fd, buffer, sizeof(buffer), 0,
                                            reinterpret_cast<sockaddr*>(&sender), &senderLength);
        // Only the kernel's answer counts.
        if (received <= 0 || sender.nl_pid != 0)
            return false;
        int length = static_cast<int>(received);
        // The kernel's NLMSG_OK compares the message's unsigned length with the int it is given.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
        for (auto* message = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(message, length);
             message = NLMSG_NEXT(message, length)) {
            if (message->nlmsg_seq != seq)
                continue;
            if (message->nlmsg_type == NLMSG_DONE)
                return true;
            if (message->nlmsg_type == NLMSG_ERROR)
                return false;
            if (message->nlmsg_type == answerType)
                visit(message);
        }
#pragma GCC diagnostic pop
    }
}

void AddLink(const nlmsghdr* message, QList<TNetworkLink>& links)
{
    if (message->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
        return;
    const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(message));
    TNetworkLink link;
    link.index = info->ifi_index;
    link.flags = info->ifi_flags;
    int attributesLength = static_cast<int>(message->nlmsg_len - NLMSG_LENGTH(sizeof(ifinfomsg)));
    for (auto* attribute = IFLA_RTA(info); RTA_OK(attribute, attributesLength);
         attribute = RTA_NEXT(attribute, attributesLength)) {
        if (attribute->rta_type == IFLA_ADDRESS)
            link.hardwareAddress = QByteArray(static_cast<const char*>(RTA_DATA(attribute)),
                                              static_cast<qsizetype>(RTA_PAYLOAD(attribute)));
    }
    links.append(link);
}

void AddAddress(const nlmsghdr* message, QList<TNetworkLink>& links)
{
    if (message->nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg)))
        return;
    const auto* info = static_cast<const ifaddrmsg*>(NLMSG_DATA(message));
    const int family = info->ifa_family;
    if (family != AF_INET && family != AF_INET6)
        return;
    const unsigned addressSize = family == AF_INET ? 4 : 16;
    // IFA_LOCAL is the interface's own address; IFA_ADDRESS is the peer's on point-to-point links.
    const void* local = nullptr;
    const void* address = nullptr;
    int attributesLength = static_cast<int>(message->nlmsg_len - NLMSG_LENGTH(sizeof(ifaddrmsg)));
    for (auto* attribute = IFA_RTA(info); RTA_OK(attribute, attributesLength);
         attribute = RTA_NEXT(attribute, attributesLength)) {
        if (RTA_PAYLOAD(attribute) < addressSize)
            continue;
        if (attribute->rta_type == IFA_LOCAL)
            local = RTA_DATA(attribute);
        else if (attribute->rta_type == IFA_ADDRESS)
            address = RTA_DATA(attribute);
    }
    const void* own = local ? local : address;
    // The bare address: a link-local one's zone is the interface, which the text does not carry.
    char text[INET6_ADDRSTRLEN] = {};
    if (!own || !::inet_ntop(family, own, text, sizeof(text)))
        return;
    for (TNetworkLink& link : links) {
        if (link.index == static_cast<int>(info->ifa_index)) {
            (family == AF_INET ? link.ipv4Addresses : link.ipv6Addresses).append(QString::fromLatin1(text));
            return;
        }
    }
}

} // namespace

QList<TNetworkLink> NetworkLinks()
{
    QList<TNetworkLink> links;
    const TSocket socket;
    if (socket.fd < 0)
        return links;
    if (!Dump(socket, RTM_GETLINK, RTM_NEWLINK, 1, [&](const nlmsghdr* m) { AddLink(m, links); }) ||
        !Dump(socket, RTM_GETADDR, RTM_NEWADDR, 2, [&](const nlmsghdr* m) { AddAddress(m, links); }))
        return {};
    return links;
}
