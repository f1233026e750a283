#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// One network interface as the kernel lists it.
struct TNetworkLink
{
    int index = 0;
    unsigned flags = 0;         // IFF_UP, IFF_RUNNING, IFF_LOOPBACK ...
    QByteArray hardwareAddress; // empty when the link has none (tunnels)
    QStringList ipv4Addresses;  // dotted decimal, primary address first
    QStringList ipv6Addresses;  // as inet_ntop writes them, without a zone suffix ("fe80::1")
};

// The interfaces in index order with their IPv4 and IPv6 addresses, asked of the kernel over route
// netlink (what getifaddrs() asks); empty when the kernel cannot be asked.
QList<TNetworkLink> NetworkLinks();
