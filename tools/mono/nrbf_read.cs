// Reads a save file with the runtime's own BinaryFormatter and prints what it holds, one entry a line:
//   entry <TAB> key <TAB> .NET type of the value <TAB> value
// preceded by "comparer <TAB> type" and "count <TAB> n". Control characters are escaped so that one
// entry is always one line. Exit code 0 on success, 2 when deserializing fails (message on stdout).
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

static class NrbfRead
{
    static string Escape(string s)
    {
        var b = new StringBuilder();
        foreach (char c in s) {
            if (c == '\\') b.Append("\\\\");
            else if (c == '\t') b.Append("\\t");
            else if (c == '\n') b.Append("\\n");
            else if (c == '\r') b.Append("\\r");
            else if (c < ' ') b.AppendFormat("\\x{0:x2}", (int)c);
            else b.Append(c);
        }
        return b.ToString();
    }

    static string Show(object v)
    {
        if (v == null) return "null";
        if (v is bool) return (bool)v ? "true" : "false";
        if (v is string) return Escape((string)v);
        if (v is IFormattable) return ((IFormattable)v).ToString(null, System.Globalization.CultureInfo.InvariantCulture);
        return Escape(v.ToString());
    }

    static int Main(string[] args)
    {
        var stdout = new StreamWriter(Console.OpenStandardOutput(), new UTF8Encoding(false));
        stdout.NewLine = "\n";
        try {
            object root;
            using (var f = File.OpenRead(args[0])) root = new BinaryFormatter().Deserialize(f);
            var d = root as Dictionary<string, object>;
            if (d == null) {
                stdout.WriteLine("error\troot is " + (root == null ? "null" : root.GetType().FullName));
                stdout.Flush();
                return 2;
            }
            stdout.WriteLine("comparer\t" + d.Comparer.GetType().Name);
            stdout.WriteLine("count\t" + d.Count);
            foreach (var kv in d)
                stdout.WriteLine("entry\t" + Escape(kv.Key) + "\t" + (kv.Value == null ? "null" : kv.Value.GetType().FullName) +
                                 "\t" + Show(kv.Value));
        } catch (Exception e) {
            stdout.WriteLine("error\t" + e.GetType().Name + ": " + Escape(e.Message));
            stdout.Flush();
            return 2;
        }
        stdout.Flush();
        return 0;
    }
}
