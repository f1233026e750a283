#!/usr/bin/python3
"""Stands in for the program under the practice launcher: checks the practice data folder it is
given (XDG_DATA_HOME) against the running sandbox (its facts in the practice home).
    check_practice_data.py -sandbox seeded|kept
"""
import json
import os
import re
import ssl
import sys
import urllib.error
import urllib.request

HOME = os.environ["QUILLON_PRACTICE_HOME"]
DATA = os.path.join(os.environ["XDG_DATA_HOME"], "Quillon")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def sandbox_facts():
    with open(os.path.join(HOME, "sandbox", "sandbox.out"), encoding="utf-8") as out:
        return dict(l.rstrip("\n").partition("=")[::2] for l in out if "=" in l)


def status_of_obligations(facts, vrn, token):
    context = ssl.create_default_context(cafile=facts["ca"])
    request = urllib.request.Request(f"{facts['url']}/organisations/vat/{vrn}/obligations?status=O", headers={
        "Accept": "application/vnd.hmrc.1.0+json", "Authorization": "Bearer " + token})
    try:
        with urllib.request.urlopen(request, context=context, timeout=30) as answer:
            return answer.status
    except urllib.error.HTTPError as error:
        return error.code


def main():
    assert sys.argv[1:2] == ["-sandbox"], sys.argv
    facts = sandbox_facts()
    with open(os.path.join(DATA, "Clients.dat"), "rb") as data:
        text = data.read().decode("ascii")
    check(text.endswith("\r\n") and "\n" not in text.replace("\r\n", ""), "lines end with CR LF")
    records = [json.loads(line, object_pairs_hook=lambda pairs: pairs) for line in text.split("\r\n")[:-1]]
    check(len(records) == 6, f"6 businesses, not {len(records)}")
    first = dict(records[0])
    check(first["searchRef"] == "Sandbox Test Organisation", "the test organisation first")
    check(first["vrn"] == facts["test-user-vrn"], "the test organisation's number")
    check(first["accessToken"] == "" and first["refreshToken"] == "", "no authority for the test organisation")
    check("authorityGranted" not in first, "no grant date without authority")
    first_keys = [key for key, _ in records[0]]
    numbers = {first["vrn"]}
    for pairs in records[1:]:
        record = dict(pairs)
        name = record.get("searchRef", "?")
        # The program writes every member, in its own order; the date only once granted.
        check([key for key, _ in pairs if key != "authorityGranted"] == first_keys, f"{name}: members as written")
        check(re.fullmatch(r"\d{4}-\d{2}-\d{2}", record.get("authorityGranted", "")), f"{name}: grant date")
        check(record["refreshToken"] != "", f"{name}: a refresh token")
        check(record["vrn"] not in numbers, f"{name}: a number of its own")
        numbers.add(record["vrn"])
        status = status_of_obligations(facts, record["vrn"], record["accessToken"])
        check(status == 200, f"{name}: the sandbox answers its token with {status}")
    with open(os.path.join(DATA, "App.ini"), "rb") as settings:
        check(settings.read() == b"[Application]\r\nClient=Sandbox Test Organisation\r\n"
              or sys.argv[2] == "kept", "the test organisation selected")
    for failure in failures:
        print(f"check_practice_data ({sys.argv[2]}): {failure}", file=sys.stderr)
    return 1 if failures else 0


sys.exit(main())
