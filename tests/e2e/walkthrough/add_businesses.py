#!/usr/bin/python3
"""Stands in for the program under the practice launcher to add test businesses to the practice
data folder it is given (XDG_DATA_HOME), made by the running sandbox (its facts in the practice
home) in its varied states: the first WITH_AUTHORITY of them with tokens, the rest without.
    add_businesses.py -sandbox COUNT WITH_AUTHORITY
control() is the sandbox's control API for the walkthrough too.
"""
import datetime
import json
import os
import ssl
import sys
import urllib.request


def sandbox_facts():
    with open(os.path.join(os.environ["QUILLON_PRACTICE_HOME"], "sandbox", "sandbox.out"), encoding="utf-8") as out:
        return dict(l.rstrip("\n").partition("=")[::2] for l in out if "=" in l)


def control(facts, what, body):
    request = urllib.request.Request(f"{facts['url']}/__control/{what}", data=json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json"})
    context = ssl.create_default_context(cafile=facts["ca"])
    with urllib.request.urlopen(request, context=context, timeout=30) as answer:
        return json.load(answer)


def main():
    count, with_authority = int(sys.argv[2]), int(sys.argv[3])
    facts = sandbox_facts()
    lines = []
    for i, user in enumerate(control(facts, "test-users", {"count": count})["users"]):
        record = {"searchRef": user["name"], "vrn": user["vrn"]}
        if i < with_authority:
            tokens = control(facts, "tokens", {"vrns": [user["vrn"]]})
            record.update({"accessToken": tokens["access_token"], "refreshToken": tokens["refresh_token"],
                           "authorityGranted": datetime.date.today().isoformat()})
        lines.append(json.dumps(record, separators=(",", ":")) + "\r\n")
    with open(os.path.join(os.environ["XDG_DATA_HOME"], "Quillon", "Clients.dat"), "a", encoding="ascii",
              newline="") as data:
        data.writelines(lines)
    return 0


if __name__ == "__main__":
    sys.exit(main())
