/*
 * Builds the mail text and server replies that the benchmarks play through memory sockets. The
 * header lines start each sample message, dot-stuffing turns such a message into its wire form,
 * and the login replies go in front of whatever a session reads next. The output is the same on
 * every run, so timings compare.
 */
#include "SampleMail.h"

namespace pelwick::bench {

std::vector<std::string> SampleHeaderLines() {
    return {
        "Return-Path: <list-bounces@lists.example.org>",
        "Received: from mx.example.org (mx.example.org [192.0.2.10])",
        "\tby mail.example.net (Postfix) with ESMTPS id 4F2A1C0123",
        "\tfor <alice@example.net>; Mon, 5 Jan 2026 09:14:03 +0100 (CET)",
        "Received: from lists.example.org (localhost [127.0.0.1])",
        "\tby mx.example.org (Postfix) with ESMTP id 1B2C3D4E5F",
        "DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=example.org; s=mail;",
        "\th=from:to:subject:date:message-id; bh=47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=;",
        "\tb=dGhpcyBpcyBub3QgYSByZWFsIHNpZ25hdHVyZSwganVzdCBzb21lIGJhc2U2NCB0ZXh0",
        "From: =?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?= <juergen@example.org>",
        "To: Alice Smith <alice@example.net>, \"Jones, Bob\" <bob@example.net>",
        "Cc: team@lists.example.org",
        "Subject: Re: [announce] release 4.2 is out - please review the notes before Friday",
        "Date: Mon, 5 Jan 2026 09:13:58 +0100",
        "Message-ID: <20260105081358.GA12345@example.org>",
        "In-Reply-To: <20260104173012.GB54321@example.net>",
        "References: <20260104173012.GB54321@example.net>",
        "Mime-Version: 1.0",
        "Content-Type: text/plain; charset=utf-8",
        "Content-Transfer-Encoding: 8bit",
        "List-Id: Announcements <announce.lists.example.org>",
        "List-Unsubscribe: <mailto:announce-leave@lists.example.org>",
        "X-Mailer: Mutt/2.2.9 (2022-11-12)",
    };
}

std::string SampleMessage(std::size_t nBytes) {
    std::string strText;
    // The last line can overshoot nBytes by at most 75 bytes, so the spare 128 avoid a
    // reallocation.
    strText.reserve(nBytes + 128);
    for (const std::string& strLine : SampleHeaderLines()) strText.append(strLine).append("\r\n");
    strText += "\r\n";
    const std::string strBody(74, 'b');
    // When nBytes is no larger than the header block, no body line is added and the message is
    // longer than asked.
    for (std::size_t nLine = 0; strText.size() < nBytes; ++nLine) {
        // Every 20th line begins with a dot, as quoted text and signatures do.
        strText.append(nLine % 20 == 0 ? "." : "b").append(strBody, 1).append("\r\n");
    }
    return strText;
}

std::string DotStuffed(const std::string& strText) {
    std::string strWire;
    strWire.reserve(strText.size() + strText.size() / 32);
    bool bLineStart = true;
    for (const char ch : strText) {
        // The flag starts true so that a dot opening the text is doubled too: ".b" goes out as
        // "..b". The closing "." line is not added here; a caller that needs it appends it
        // afterwards, or it would be stuffed as well.
        if (bLineStart && ch == '.') strWire += '.';
        strWire += ch;
        bLineStart = ch == '\n';
    }
    return strWire;
}

std::string LoginReplies() { return "+OK ready\r\n+OK\r\n+OK logged in\r\n"; }

}  // namespace pelwick::bench
